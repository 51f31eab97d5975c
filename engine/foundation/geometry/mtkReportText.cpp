/*
 * Turns numbers into fixed-width report text and joins three of them into a bracketed triple.
 */
#include "engine/foundation/geometry/mtkReportText.h"

#include "compat/text/numbers.h"

utlBstring mtkFormatFixed(double value) {
  constexpr std::size_t kWidth = 6;
  utlBstring text = qvtext::FormatDoubleU16(value, 'f', 3);
  // The size check keeps the unsigned subtraction from wrapping on longer texts; 2.5 gives "2.500"
  // and gains one space.
  if (text.size() < kWidth) text.insert(0, kWidth - text.size(), u' ');
  return text;
}

utlBstring mtkFormatTriple(const matVector3D& v) {
  return u"(" + mtkFormatFixed(v.x) + u" , " + mtkFormatFixed(v.y) + u" , " + mtkFormatFixed(v.z) + u" )";
}
