#pragma once
// Number conversions of the readers: texts read as the C library reads them
// in its "C" locale, whatever the process's locale, and doubles turned into
// integers without undefined results for values out of range.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "compat/text/numbers.h"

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
