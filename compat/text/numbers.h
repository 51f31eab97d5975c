#pragma once
// Number text that never depends on the C library's locale (LC_NUMERIC):
// the decimal separator is always '.'.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvtext {

// Like strtod in the C locale: skips leading white space, reads an optional
// sign, digits with an optional '.', an optional exponent, or "inf"/"nan".
// `used` receives the number of code units consumed (0 when nothing was a
// number; the result is then 0.0).
double ParseDoublePrefix(std::string_view text, std::size_t* used = nullptr);
double ParseDoublePrefix(std::u16string_view text, std::size_t* used = nullptr);

// mantissa × 10^exponent as the nearest double, where one IEEE operation gives
// it correctly rounded: a mantissa up to 2^53 and a power of ten up to 10^22
// are both exact, so their product or quotient is rounded once, to the value
// any correct parser gives. False outside that range: parse the text instead.
inline bool ExactDecimalToDouble(std::uint64_t mantissa, int exponent, double& out) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
  const double value = static_cast<double>(mantissa);
  out = exponent >= 0 ? value * kPowers[exponent] : value / kPowers[-exponent];
  return true;
}

// Like strtol base 10: white space, sign, digits; out-of-range values clamp to
// the type's limits (and set `overflow` when given).
std::int64_t ParseIntPrefix(std::string_view text, std::size_t* used = nullptr, bool* overflow = nullptr);
std::int64_t ParseIntPrefix(std::u16string_view text, std::size_t* used = nullptr, bool* overflow = nullptr);

// Whole-text parses (surrounding white space allowed); nothing on bad text,
// nor on digits beyond a double's range (1e400, or 1e-400 that would read as
// 0). "inf" and "nan" parse: a caller that wants a finite value checks.
std::optional<double> ParseDouble(std::string_view text);
std::optional<double> ParseDouble(std::u16string_view text);
std::optional<std::int64_t> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt(std::u16string_view text);

// printf-compatible conversions: 'f' ("%.*f"), 'e' ("%.*e"), 'g' ("%.*g"),
// and their upper-case forms 'F', 'E', 'G'.
std::string FormatDouble(double value, char conversion, int precision);
std::u16string FormatDoubleU16(double value, char conversion, int precision);
// The shortest decimal text that reads back to the same double ("0.1",
// "-120", "1e+21"); "inf", "-inf" and "nan" for the values that have no digits.
std::string FormatDoubleShortest(double value);
std::u16string FormatDoubleShortestU16(double value);
std::string FormatInt(std::int64_t value);
std::u16string FormatIntU16(std::int64_t value);

}  // namespace qvtext
