/*
 * Formats one sample value with settings held apart from any loaded option file. Define fills the
 * private shared data and the format, and Format then picks the number or text path by value type
 * and adds prefix and postfix.
 */
#include "engine/foundation/formats/corWordFormatPreview.h"

#include "compat/text/numbers.h"
#include "engine/foundation/formats/UnescapeText.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlReportedError.h"

// The format keeps a pointer to shared_, which must therefore be declared before format_.
corWordFormatPreview::corWordFormatPreview(utlSafePointer<utlInfoOutput> info)
    : info_(info), format_(new corWordFormat(&shared_, info)) {}

void corWordFormatPreview::Define(int flagWord, int width, const utlBstring& mZeroString, int mDecPlaces, double mScale,
                                  const utlBstring& iZeroString, int iDecPlaces, double iScale,
                                  const utlBstring& parameterId, int valueType, const utlBstring& prefix,
                                  const utlBstring& postfix, const utlBstring& decimalSeparator,
                                  const utlBstring& exponentLetter, int units) {
  shared_.Units = static_cast<corLinearUnits>(units);  // the host's 0 mm, 1 inch, 2 the input's
  shared_.DecimalSeparator = decimalSeparator;
  shared_.ExponentLetter = exponentLetter;
  format_->Define(flagWord, width, mZeroString, mDecPlaces, mScale, iZeroString, iDecPlaces, iScale);
  format_->SetCurrentId(parameterId);
  prefix_ = prefix;
  postfix_ = postfix;
  valueType_ = valueType;
}

utlBstring corWordFormatPreview::Format(const utlBstring& valueText) {
  int status = corWordFormat::kFits;
  utlBstring value;
  switch (valueType_) {
    case corRegBase::kInt:
    case corRegBase::kReal:
      // Silent, so a number that does not fit comes back as a status instead of a raised error.
      format_->FormatNumber(qvtext::ParseDoublePrefix(std::u16string_view(valueText)), status, 1, value);
      break;
    case corRegBase::kString: format_->FormatString(valueText, status, value); break;
    default:
      if (info_) info_->Error(0, 17, u"Wrong value type in Format Preview");
      throw utlReportedError();
  }
  // With a field of 4, -12.5 needs five characters and gives N/A, without prefix or postfix. Texts
  // never end here: they are cut and report kFits.
  if (status != corWordFormat::kFits) return u"N/A";
  utlBstring result = prefix_ + value + postfix_;
  return UnescapeText(result);
}
