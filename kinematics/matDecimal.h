#pragma once
// Decimal numbers of high precision for the equation solver's precise path.
// Sums, differences and products of the values it meets stay exact;
// quotients and square roots are rounded to as many significant digits as
// their operands carry, and to at least 30.
#include <compare>
#include <string>

#include <boost/multiprecision/cpp_dec_float.hpp>

class matDecimal {
 public:
  // Decimal digits carried: enough for the solver's products of converted
  // doubles (15 digits each) to stay exact.
  static constexpr unsigned kDigits = 128;
  // The fewest significant digits of a quotient or a root.
  static constexpr int kMinimumRoundedDigits = 30;

  matDecimal() = default;  // 0

  // The double rounded to 15 significant digits.
  static matDecimal FromDouble(double value);

  friend matDecimal operator+(const matDecimal& a, const matDecimal& b) { return matDecimal(a.value_ + b.value_); }
  friend matDecimal operator-(const matDecimal& a, const matDecimal& b) { return matDecimal(a.value_ - b.value_); }
  friend matDecimal operator*(const matDecimal& a, const matDecimal& b) { return matDecimal(a.value_ * b.value_); }
  friend bool operator==(const matDecimal& a, const matDecimal& b) { return a.value_ == b.value_; }
  friend std::partial_ordering operator<=>(const matDecimal& a, const matDecimal& b);

  // a / b to max(digits of a, digits of b, 30) significant digits.
  static matDecimal Divide(const matDecimal& a, const matDecimal& b);
  // The square root to max(digits of this, 30) significant digits.
  matDecimal Sqrt() const;
  matDecimal Abs() const { return matDecimal(abs(value_)); }

  // The number of significant digits (trailing zeros do not count; 1 for 0).
  int SignificantDigits() const;
  // Exponential form with 20 digits after the point, "d.dddddddddddddddddddde±xx".
  std::string ToText() const;
  // ToText read back as a double.
  double ToDouble() const;

 private:
  using Value =
      boost::multiprecision::number<boost::multiprecision::cpp_dec_float<kDigits>, boost::multiprecision::et_off>;
  explicit matDecimal(const Value& value) : value_(value) {}
  static Value RoundToDigits(const Value& value, int digits);

  Value value_;
};
