/*
 * Checks the decimal type from conversion through arithmetic and rounding to comparison and the
 * way back to double. Most results are compared as text, which shows 21 significant digits and so
 * reveals errors a double would hide. Digit counts cover what lies beyond that text.
 */
#include "kinematics/matDecimal.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using D = matDecimal;

D Of(double value) { return D::FromDouble(value); }

TEST(matDecimal, FromDoubleKeepsFifteenSignificantDigits) {
  const struct {
    double value;
    const char* text;
    int digits;
  } cases[] = {
      {0.1, "1.00000000000000000000e-01", 1},        {1.0 / 3.0, "3.33333333333333000000e-01", 15},
      {2.0 / 3.0, "6.66666666666667000000e-01", 15},  // rounded at the 15th digit
      {-1234.5, "-1.23450000000000000000e+03", 5},   {0.0, "0.00000000000000000000e+00", 1},
      {1e-100, "1.00000000000000000000e-100", 1},    {6.02214076e23, "6.02214076000000000000e+23", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Of(c.value).ToText(), c.text);
    EXPECT_EQ(Of(c.value).SignificantDigits(), c.digits);
  }
}

TEST(matDecimal, SumsDifferencesAndProductsAreExact) {
  // In doubles 0.1·0.1 is 0.010000000000000002 and 0.1 + 0.2 is 0.30000000000000004.
  EXPECT_EQ((Of(0.1) * Of(0.1)).ToText(), "1.00000000000000000000e-02");
  EXPECT_EQ((Of(0.1) + Of(0.2)).ToText(), "3.00000000000000000000e-01");
  EXPECT_EQ((Of(0.3) - Of(0.1)).ToText(), "2.00000000000000000000e-01");
  // A product of two 15-digit values keeps all 30 digits.
  const D square = Of(1.0 / 3.0) * Of(1.0 / 3.0);
  EXPECT_EQ(square.SignificantDigits(), 30);  // 0.111111111111110888888888888889
  // The 15-digit third is slightly below 1/3, so its square stays below the rounded ninth,
  // 0.111111111111111.
  EXPECT_TRUE(square < Of(1.0 / 9.0));
  // A sum across a wide spread of magnitudes loses nothing.
  const D spread = Of(1e30) + Of(1e-30);
  // The ones stand at 10^30 and 10^-30, with 59 zeros between them: 61 digits.
  EXPECT_EQ(spread.SignificantDigits(), 61);
  // In doubles the small term would vanish in the sum and the difference would be 0.
  EXPECT_EQ(spread - Of(1e30), Of(1e-30));
}

TEST(matDecimal, QuotientsAndRootsCarryAtLeastThirtyDigits) {
  EXPECT_EQ(D::Divide(Of(1), Of(3)).SignificantDigits(), 30);
  EXPECT_EQ(D::Divide(Of(1), Of(3)).ToText(), "3.33333333333333333333e-01");
  // The final 7 comes from rounding to 21 digits for the text; the quotient itself carries 30.
  EXPECT_EQ(D::Divide(Of(2), Of(3)).ToText(), "6.66666666666666666667e-01");
  EXPECT_EQ(D::Divide(Of(1), Of(4)).ToText(), "2.50000000000000000000e-01");
  // An operand of more digits carries the quotient further.
  const D longer = Of(1.0 / 3.0) * Of(1.0 / 3.0) * Of(1.0 / 3.0);
  // The cube has 44 digits, above the minimum of 30, so the next check really depends on the
  // operand's length.
  ASSERT_GT(longer.SignificantDigits(), 40);
  EXPECT_EQ(D::Divide(longer, Of(7)).SignificantDigits(), longer.SignificantDigits());
  EXPECT_EQ(Of(2).Sqrt().ToText(), "1.41421356237309504880e+00");
  // An irrational root fills all 30 digits, whereas the root of 6.25 ends at 2.5.
  EXPECT_EQ(Of(2).Sqrt().SignificantDigits(), 30);
  EXPECT_EQ(Of(6.25).Sqrt().ToText(), "2.50000000000000000000e+00");
}

TEST(matDecimal, AbsComparisonAndConversionBack) {
  EXPECT_EQ(Of(-2.5).Abs(), Of(2.5));
  EXPECT_TRUE(Of(-1) < Of(1e-300));
  EXPECT_TRUE(Of(1e-100) > D());
  EXPECT_TRUE(Of(0.5) <= Of(0.5));
  EXPECT_FALSE(Of(0.5) != Of(0.5));
  EXPECT_EQ(Of(0.1).ToDouble(), 0.1);
  // The 21 digits of the text are more than the 17 that identify a double, so the nearest one is
  // found again.
  EXPECT_EQ(D::Divide(Of(1), Of(3)).ToDouble(), 1.0 / 3.0);
  EXPECT_EQ(Of(-7.25e-5).ToDouble(), -7.25e-5);
  // No number stays no number, and compares with nothing.
  const D nan = Of(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(nan.ToDouble()));
  // D() is zero; NaN is neither below nor above it, and not even equal to itself.
  EXPECT_FALSE(nan < D() || nan > D() || nan == nan);
  // Infinity must survive both passes through text.
  EXPECT_EQ(Of(std::numeric_limits<double>::infinity()).ToDouble(), std::numeric_limits<double>::infinity());
}

}  // namespace
