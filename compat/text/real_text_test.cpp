// A real's text is the one "%.20g" gives in the C locale, and reads back as
// the same double, bit for bit: the engine takes a number in place of that
// text only because the two cannot differ.
#include "compat/text/real_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "compat/text/numbers.h"

namespace {

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

std::string PrintfText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.20g", value);
  return text;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

const double kEdgeValues[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    12.7,
    -3.25,
    0.1 + 0.2,
    1.0 / 3.0,
    -123456.78901234567,
    // Exponent forms, both ways round, and the boundary where %g switches.
    1e-5,
    1e-4,
    1.5e-7,
    -2.5e-300,
    1e19,
    1e20,
    1e21,
    123456789012345678.0,
    99999999999999999999.0,
    // Every digit that a double holds.
    0.12345678901234567,
    9007199254740993.0,
    4503599627370495.5,
    DBL_MAX,
    -DBL_MAX,
    DBL_MIN,
    DBL_TRUE_MIN,
    -DBL_TRUE_MIN,
    DBL_EPSILON,
    1.0 + DBL_EPSILON,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
};

TEST(RealText, IsPrintfsTextInTheCLocale) {
  std::vector<std::string> expected;
  for (const double value : kEdgeValues) expected.push_back(PrintfText(value));
  const qvtest::CommaLocale comma;  // the text must not follow it
  for (std::size_t i = 0; i < expected.size(); ++i) {
    qvtext::RealTextBuffer buffer;
    EXPECT_EQ(Narrow(qvtext::RealText(kEdgeValues[i], buffer)), expected[i]);
  }
  qvtext::RealTextBuffer buffer;
  EXPECT_EQ(Narrow(qvtext::RealText(std::numeric_limits<double>::quiet_NaN(), buffer)), "nan");
}

TEST(RealText, ReadsBackAsTheSameDouble) {
  const auto roundTrips = [](double value) {
    qvtext::RealTextBuffer buffer;
    const std::u16string_view text = qvtext::RealText(value, buffer);
    std::size_t used = 0;
    const double back = qvtext::ParseDoublePrefix(text, &used);
    EXPECT_EQ(used, text.size()) << Narrow(text);
    EXPECT_EQ(Bits(back), Bits(value)) << Narrow(text);
  };
  for (const double value : kEdgeValues) roundTrips(value);
  // Arbitrary bit patterns reach every exponent and every last digit.
  std::mt19937_64 random(29);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) roundTrips(value);
  }
}

}  // namespace
