// Input parameters stored in their registers, with the unit conversion.
#include <gtest/gtest.h>

#include "engine/processing/output/corStandartIOController.h"
#include "engine/processing/output/testing/OutputHarness.h"

namespace {

using qvtest::OutputHarness;
constexpr int kNone = corStandartIOController::kNoConversion;
constexpr int kInch = corStandartIOController::kInchToMillimetre;
constexpr int kMetric = corStandartIOController::kMillimetreToInch;

TEST(InputParameters, RealLengthsAreConvertedByExactFactors) {
  const struct {
    int conversion;
    const char16_t* id;
    const char16_t* text;
    double expected;
  } cases[] = {
      {kInch, u"X", u"1", 25.4},
      {kInch, u"Y", u"2.5", 2.5 * 25.4},
      {kInch, u"TL", u"-3", -3 * 25.4},  // a built-in length that is no coordinate
      {kMetric, u"X", u"1", 0.03937},
      {kMetric, u"Z", u"-10", -10 * 0.03937},
      {kNone, u"X", u"1", 1.0},
      {kInch, u"NX", u"1", 1.0},  // real, but no length
      {kInch, u"X", u"abc", 0.0},
      {kInch, u"X", u"7abc", 7 * 25.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.id).ToUtf8() + " " + utlBstring(c.text).ToUtf8());
    OutputHarness h;
    h.output.SetUnitConversion(c.conversion);
    h.output.SetInputParam(c.id, c.text);
    EXPECT_EQ(*h.registers.GetRegister(c.id)->GetRawRealRef(0), c.expected);
  }
  // Millimetres to inches is not the reciprocal of inches to millimetres.
  EXPECT_NE(0.03937, 1 / 25.4);
}

TEST(InputParameters, OtherTypesTakeTheTextAsTheyAre) {
  OutputHarness h;
  h.output.SetUnitConversion(kInch);
  h.output.SetInputParam(u"SO", u"12.7");
  h.output.SetInputParam(u"PA", u" 1.5 mm");
  h.output.SetInputParam(u"QQ", u"4");
  EXPECT_EQ(h.registers.GetRegister(u"SO")->GetLong(), 12);
  EXPECT_EQ(h.registers.GetRegister(u"PA")->GetString(0), u" 1.5 mm");
  // A register nothing typed stores nothing and stays untyped.
  EXPECT_EQ(h.registers.GetRegister(u"QQ")->GetValueType(), qvcom::VT_EMPTY);
  EXPECT_TRUE(h.info.errors.empty());
}

}  // namespace
