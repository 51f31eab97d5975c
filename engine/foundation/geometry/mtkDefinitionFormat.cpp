#include "engine/foundation/geometry/mtkDefinitionFormat.h"

#include "compat/text/numbers.h"
#include "engine/foundation/geometry/mtkReportText.h"

double mtkReadDefinitionNumber(std::u16string_view text) {
  // The number parser also takes "inf" and "nan"; no decimal number starts
  // with a letter.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  if (i == text.size() || !(text[i] == u'.' || (text[i] >= u'0' && text[i] <= u'9'))) return 0.0;
  return qvtext::ParseDoublePrefix(text);
}

std::int64_t mtkReadDefinitionInteger(std::u16string_view text) { return qvtext::ParseIntPrefix(text); }

utlBstring mtkFormatDefinitionNumber(double value) {
  // A negative zero (a reversed direction's zero component) is written "0".
  return qvtext::FormatDoubleShortestU16(value == 0.0 ? 0.0 : value);
}

utlBstring mtkFormatDefinitionAngle(double radians) {
  const double degrees = radians * mtkDegreesPerRadian;
  for (int digits = 1; digits <= 17; ++digits) {
    const std::string text = qvtext::FormatDouble(degrees, 'g', digits);
    if (qvtext::ParseDoublePrefix(text) * mtkRadiansPerDegree == radians)
      return mtkFormatDefinitionNumber(qvtext::ParseDoublePrefix(text));
  }
  return mtkFormatDefinitionNumber(degrees);
}
