#pragma once
// The digits of a number's magnitude, before a word format arranges them:
// the integer part, the decimals and, in scientific notation, the exponent.
// Two roads produce them: a fixed-point road for ordinary values that works
// on the bits of the double without any print routine, and a general road
// that prints the rare values (very large, very small, many decimals,
// scientific notation). Neither depends on the C library's locale.
#include <cstdint>
#include <string>
#include <string_view>

struct corNumberDigits {
  std::string_view integer;     // digits before the point; empty for 0 on the fixed road
  std::string_view decimals;    // the decimals as generated
  std::size_t significant = 0;  // decimals up to the last non-zero one (0: all zero)
  bool integerIsZero = false;   // no digit 1 to 9 in the integer part
  bool scientific = false;
  bool printed = false;  // from the general road
  char exponentSign = '+';
  char exponent[3] = {'0', '0', '0'};  // always three digits
};

// Digits of the fixed-point road, held in a small buffer of the caller.
struct corFixedPointBuffer {
  char integer[16];
  char decimals[8];
};

// The fixed-point road takes magnitudes in (0.000001, 1000000000) with 0 to
// 8 decimals in fixed notation.
constexpr int kFixedPointMaxDecimals = 8;
inline bool corTakesFixedPointRoad(double magnitude, int decimals, bool scientific) {
  return magnitude > 0.000001 && magnitude < 1000000000.0 && !scientific && decimals >= 0 &&
         decimals <= kFixedPointMaxDecimals;
}

// Just below half a unit of the d-th decimal, in units of 2^-32.
inline constexpr std::uint32_t kFixedPointRounding[kFixedPointMaxDecimals + 1] = {
    2147483647u, 214748364u, 21474835u, 2147483u, 214747u, 21474u, 2146u, 214u, 20u};
inline constexpr std::uint64_t kFixedPointFractionMask = 0xFFFFFFFFu;

// The magnitude truncated to 32 fraction bits (scaling by 2^32 is exact, and
// the conversion truncates: the bits of the double as they are) plus the
// rounding constant of `decimals` places: the whole part above bit 32, the
// fraction below.
inline std::uint64_t corFixedPointValue(double magnitude, int decimals) {
  return static_cast<std::uint64_t>(magnitude * 4294967296.0) + kFixedPointRounding[decimals];
}

// Truncates the magnitude to 32 fraction bits, adds a rounding constant just
// below half a unit of the last decimal (so an exact half rounds down) and
// generates up to `decimals` digits while fraction bits are left.
void corFixedPointDigits(double magnitude, int decimals, corFixedPointBuffer& buffer, corNumberDigits& digits);

// Prints the magnitude correctly rounded with `decimals` decimals, in fixed
// or scientific notation (one digit before the point, a three-digit
// exponent), into `buffer`, which grows to fit and is kept for reuse.
void corGeneralDigits(double magnitude, int decimals, bool scientific, std::string& buffer, corNumberDigits& digits);
