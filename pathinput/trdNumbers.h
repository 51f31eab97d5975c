#pragma once
// Number conversions of the readers: texts read as the C library reads them
// in its "C" locale, whatever the process's locale, and doubles turned into
// integers without undefined results for values out of range.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "compat/text/numbers.h"
#include "compat/text/real_text.h"

// Truncates toward zero, clamped to the 32-bit range; NaN gives 0.
inline std::int32_t trdTruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// Like wcstod: the longest number at the start (after white space), else 0.
inline double trdParseReal(std::u16string_view text) { return qvtext::ParseDoublePrefix(text); }
inline double trdParseReal(std::string_view text) { return qvtext::ParseDoublePrefix(text); }

// Clamps to the 32-bit range.
inline std::int32_t trdClampToInt32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// Like _wtoi: sign and digits at the start (after white space), else 0;
// clamped to the 32-bit range.
inline std::int32_t trdParseInteger(std::u16string_view text) { return trdClampToInt32(qvtext::ParseIntPrefix(text)); }
inline std::int32_t trdParseInteger(std::string_view text) { return trdClampToInt32(qvtext::ParseIntPrefix(text)); }

// Number texts of the program model, written into a caller's buffer without
// the C library's locale: "%i" and "%.20g".
using trdNumberBuffer = qvtext::RealTextBuffer;

inline std::u16string_view trdWidenDigits(const char* first, const char* last, trdNumberBuffer& out) {
  std::size_t n = 0;
  for (const char* p = first; p != last && n < out.size(); ++p) out[n++] = static_cast<char16_t>(*p);
  return std::u16string_view(out.data(), n);
}

inline std::u16string_view trdIntegerText(std::int32_t value, trdNumberBuffer& out) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return trdWidenDigits(digits, end, out);
}

inline std::u16string_view trdRealText(double value, trdNumberBuffer& out) { return qvtext::RealText(value, out); }
