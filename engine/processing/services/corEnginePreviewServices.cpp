// Word-format and table previews, delta workplanes, the date text and the
// transformer's reset.
#include <cwctype>

#include "compat/xml/document_object.h"
#include "engine/foundation/geometry/corDeltaWorkplaneReader.h"
#include "engine/foundation/registers/corDateTimeFormat.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/services/corEngineServices.h"

namespace {

// Parameter numbers of the preview's settings that are checked.
constexpr int kValueTypeParameter = 19;
constexpr int kUnitsParameter = 23;

// 0 metric, 1 imperial, -1 neither: by the first character in any case.
int UnitsCode(std::u16string_view units) {
  // An empty text has no first character to read, so it counts as neither.
  if (units.empty()) return -1;
  switch (std::towupper(static_cast<wint_t>(units[0]))) {
    case L'M': return 0;
    case L'I': return 1;
    default: return -1;
  }
}

// 1 int, 2 real, 3 string, -1 neither: by the first character as written.
int ValueTypeCode(std::u16string_view valueType) {
  // Case matters here, unlike for the units: "int" gives kInt, but "Int" gives -1.
  if (valueType.empty()) return -1;
  switch (valueType[0]) {
    case u'i': return corRegBase::kInt;
    case u'r': return corRegBase::kReal;
    case u's':
    case u'g': return corRegBase::kString;
    default: return -1;
  }
}

}  // namespace

// Packs the settings into one number with a fixed place for each. Two-bit fields are masked, so a
// value of 5 is kept as 1, while the incremental and zero switches count any non-zero value as on.
// With outputToTape 1, incremental 1, sign 2 and the rest 0, the result is 1 + 4 + 16 = 21.
int corEngineServices::PackFormatFlags(const corFormatPreviewSettings& s) {
  return (s.outputToTape & 3) | (s.incremental != 0 ? 1 << 2 : 0) | (s.sign & 3) << 3 | (s.dependency & 3) << 5 |
         (s.leadingZeros != 0 ? 1 << 7 : 0) | (s.trailingZeros != 0 ? 1 << 8 : 0) | (s.decZero & 3) << 9 |
         (s.intZero & 3) << 11 | (s.exponent & 3) << 13 | (s.fieldWidthMode & 3) << 15 | (s.decimalSeparator & 1) << 17;
}

int corEngineServices::FormatPreviewDefine(const corFormatPreviewSettings& s, corWordFormatPreview& preview,
                                           int& engineState) {
  const int units = UnitsCode(s.units);
  const int valueType = ValueTypeCode(s.valueType);
  // The value type is looked at first, so when both settings are wrong only parameter 19 is named.
  const int invalid = valueType < 0 ? kValueTypeParameter : units < 0 ? kUnitsParameter : 0;
  if (invalid != 0)
    Fail(1, 47, u"%1 parameter is invalid in method '%2'", utlBstring::FromInt(invalid).c_str(),
         u"FormatPreviewDefine");
  // Set only after the checks, so a refused definition leaves the mode as it was. FormatPreviewGet
  // depends on this value.
  engineState = kStateFormatPreview;
  const int flags = PackFormatFlags(s);
  preview.Define(flags, s.width, utlBstring(s.metricZeroText), s.metricDecimals, s.metricScale,
                 utlBstring(s.imperialZeroText), s.imperialDecimals, s.imperialScale, utlBstring(s.paramId), valueType,
                 utlBstring(s.prefix), utlBstring(s.postfix), utlBstring(s.decimalSeparatorText),
                 utlBstring(s.exponentLetter), units);
  return flags;
}

utlBstring corEngineServices::FormatPreviewGet(const utlBstring& value, corWordFormatPreview& preview,
                                               int engineState) {
  if (engineState != kStateFormatPreview)
    Fail(1, 44, u"'FormatPreviewGet' function can ONLY be used when the Core is in 'Format Preview' mode");
  return preview.Format(value);
}

utlBstring corEngineServices::PreviewTable(qvcom::IUnknown* model) {
  const std::optional<qvxml::Document> document = qvxml::DocumentOf(model);
  // A model that is no XML document gives an empty node, so the one check below covers that case
  // as well as a missing TABLE root. Past it the document surely has a value, which the later
  // dereference relies on.
  const qvxml::Node table = document ? document->SelectSingleNode(u"/TABLE") : qvxml::Node();
  if (!table) Fail(1, 112, u"Table preview needs a program model with a '%1' element", u"/TABLE");
  utlBstring id;
  corProcessorBase::GetAttributeText(id, table, u"id");
  state_.PreloadScan(&*document);
  const auto found = state_.TableMap->find(id);
  // An id that is in the map with an empty entry counts as undefined too, and must not be
  // dereferenced below.
  if (found == state_.TableMap->end() || !found->second)
    Fail(1, 113, u"Table '%1' is not defined in the option file", id.c_str());
  found->second->EvaluateRows(&state_.SharedData);
  return found->second->GetText(-1);
}

void corEngineServices::ReadDeltaWorkplaneFile(const utlBstring& path, matWorkplane3D& pending, int& pendingMode) {
  matMatrix3D axes;
  matVector3D origin;
  int mode = 0;
  // Reads into locals first: if the reader throws, the pending workplane and its mode both keep
  // their old values.
  corDeltaWorkplaneReader(&state_).ReadFile(path, axes, origin, mode);
  pending.Set(origin, axes);
  pendingMode = mode;
}

void corEngineServices::ReadDeltaWorkplaneDocument(const qvcom::Variant& document, matWorkplane3D& pending,
                                                   int& pendingMode) {
  // A Variant may only refer to another one, so the type is tested on the value behind it.
  const qvcom::Variant value = document.Dereferenced();
  // A number or a string ends in error 82 without being asked for its object.
  const bool isObject = value.Type() == qvcom::VT_DISPATCH || value.Type() == qvcom::VT_UNKNOWN;
  const std::optional<qvxml::Document> xmat = isObject ? qvxml::DocumentOf(value.UnknownValue()) : std::nullopt;
  if (!xmat) Fail(1, 82, u"Incorrect data in DELTA-workplane definition");
  matMatrix3D axes;
  matVector3D origin;
  int mode = 0;
  corDeltaWorkplaneReader(&state_).ReadXmat(*xmat, axes, origin, mode);
  pending.Set(origin, axes);
  pendingMode = mode;
}

utlBstring corEngineServices::GetCurDate(const utlBstring& displayFormat) {
  // The conversion changes its argument in place, hence the copy of the caller's format.
  utlBstring pattern = displayFormat;
  DateFormatForDisplay(pattern);
  // Stored before register CD is read for the text, and left in the shared data after the call.
  state_.SharedData.DateFormat = pattern;
  return state_.RegisterMap->GetRegister(u"CD")->GetString(0);
}

int corEngineServices::ResetMachineCoordinates() {
  ImxsTrsLink* transformer = state_.SharedData.Transformer.Get();
  // Without a transformer the answer is 0, which the caller cannot tell from a transformer that
  // itself answered 0.
  if (!transformer) return 0;
  int ok = 0;
  // Compared with S_OK itself, so another success code, such as S_FALSE, is also reported and
  // thrown.
  if (const qvcom::HRESULT code = transformer->ResetMachineCoordinates(&ok); code != qvcom::S_OK) {
    state_.ReportTransformerMessage(transformer, 0, code);
    throw utlReportedError();
  }
  return ok;
}
