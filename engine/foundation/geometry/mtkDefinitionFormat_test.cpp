// Number texts of machine-tool definitions: what reads as a number, and
// that what the listing writes reads back to the same value.
#include "engine/foundation/geometry/mtkDefinitionFormat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"

namespace {

TEST(DefinitionNumbers, TheLeadingDecimalNumberCounts) {
  const struct {
    const char16_t* text;
    double value;
  } cases[] = {
      {u"12.5", 12.5}, {u"  -90", -90}, {u"\t+7", 7}, {u"-.5", -0.5}, {u"1e3", 1000}, {u"4.5mm", 4.5}, {u"1,5", 1},
      {u"abc", 0},     {u"", 0},        {u"inf", 0},  {u"-nan", 0},   {u"- 5", 0},    {u"1e", 1},      {u"2E-1x", 0.2},
  };
  for (const auto& c : cases) EXPECT_EQ(mtkReadDefinitionNumber(c.text), c.value) << utlBstring(c.text).ToUtf8();

  EXPECT_EQ(mtkReadDefinitionInteger(u"300"), 300);
  EXPECT_EQ(mtkReadDefinitionInteger(u" -1"), -1);
  EXPECT_EQ(mtkReadDefinitionInteger(u"12.9"), 12);
  EXPECT_EQ(mtkReadDefinitionInteger(u"red"), 0);
}

TEST(DefinitionNumbers, WrittenNumbersReadBackExactly) {
  qvtest::CommaLocale comma;  // the C library's locale plays no part
  for (const double value : {0.1, -2.0, 1.0 / 3.0, 1e21, -999999.0, 5e-13, 123456.789}) {
    const utlBstring text = mtkFormatDefinitionNumber(value);
    EXPECT_EQ(mtkReadDefinitionNumber(text), value) << text.ToUtf8();
  }
  EXPECT_EQ(mtkFormatDefinitionNumber(-0.0), u"0");
  EXPECT_EQ(mtkFormatDefinitionNumber(-120.0), u"-120");
}

TEST(DefinitionNumbers, AnglesAreWrittenInTheFewestDegreesThatGiveTheSameRadians) {
  EXPECT_EQ(mtkFormatDefinitionAngle(30 * mtkRadiansPerDegree), u"30");
  EXPECT_EQ(mtkFormatDefinitionAngle(-120 * mtkRadiansPerDegree), u"-120");
  EXPECT_EQ(mtkFormatDefinitionAngle(0.1 * mtkRadiansPerDegree), u"0.1");
  for (int tenths = -7200; tenths <= 7200; tenths += 7) {
    const double radians = tenths / 10.0 * mtkRadiansPerDegree;
    EXPECT_EQ(mtkReadDefinitionNumber(mtkFormatDefinitionAngle(radians)) * mtkRadiansPerDegree, radians) << tenths;
  }
  // Radians that no degree text gives exactly still come back within a rounding.
  for (const double radians : {1.0, std::acos(-1.0), 2.0943951023931953}) {
    const double back = mtkReadDefinitionNumber(mtkFormatDefinitionAngle(radians)) * mtkRadiansPerDegree;
    EXPECT_NEAR(back, radians, 4 * std::numeric_limits<double>::epsilon() * std::fabs(radians));
  }
}

}  // namespace
