/*
 * Moves numbers between doubles and long decimals by way of text. A double enters as its formatted
 * digits, and quotients and roots are rounded by being printed and read back. The digit count of
 * the operands decides how far that rounding goes.
 */
#include "kinematics/matDecimal.h"

#include <algorithm>
#include <ios>

#include "compat/text/numbers.h"

namespace {

constexpr int kConvertedDigits = 15;  // of a double
constexpr int kTextDigits = 20;       // after the point

}  // namespace

matDecimal matDecimal::FromDouble(double value) {
  // Going through text drops the binary residue, so 0.1 enters as exactly one tenth.
  return matDecimal(Value(qvtext::FormatDouble(value, 'e', kConvertedDigits - 1)));
}

std::partial_ordering operator<=>(const matDecimal& a, const matDecimal& b) {
  if (a.value_ < b.value_) return std::partial_ordering::less;
  if (a.value_ > b.value_) return std::partial_ordering::greater;
  if (a.value_ == b.value_) return std::partial_ordering::equivalent;
  // NaN fails all three tests above and ends here.
  return std::partial_ordering::unordered;
}

matDecimal::Value matDecimal::RoundToDigits(const Value& value, int digits) {
  // Scientific precision counts the digits after the point, so 30 significant digits ask for 29.
  return Value(value.str(digits - 1, std::ios_base::scientific));
}

matDecimal matDecimal::Divide(const matDecimal& a, const matDecimal& b) {
  const int digits = std::max({a.SignificantDigits(), b.SignificantDigits(), kMinimumRoundedDigits});
  return matDecimal(RoundToDigits(a.value_ / b.value_, digits));
}

matDecimal matDecimal::Sqrt() const {
  const int digits = std::max(SignificantDigits(), kMinimumRoundedDigits);
  return matDecimal(RoundToDigits(sqrt(value_), digits));
}

int matDecimal::SignificantDigits() const {
  // Every digit the value holds, in exponential form: the mantissa's digits
  // up to the last that is not 0.
  const std::string text = value_.str(0, std::ios_base::scientific);
  int digits = 0, significant = 0;
  for (char c : text) {
    if (c == 'e') break;
    if (c < '0' || c > '9') continue;
    ++digits;
    // A zero counts only once a later digit follows: 1.2050 gives 4.
    if (c != '0') significant = digits;
  }
  // Zero has no such digit, hence the floor of 1.
  return std::max(significant, 1);
}

std::string matDecimal::ToText() const { return value_.str(kTextDigits, std::ios_base::scientific); }

double matDecimal::ToDouble() const { return qvtext::ParseDoublePrefix(ToText()); }
