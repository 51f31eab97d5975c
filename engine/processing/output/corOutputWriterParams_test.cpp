// Input parameters stored in their registers, with the unit conversion.
#include <cfloat>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/text/real_text.h"

#include "engine/processing/output/corOutputWriter.h"
#include "engine/processing/output/testing/OutputHarness.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

namespace {

using qvtest::OutputHarness;
constexpr int kNone = corOutputWriter::kNoConversion;
constexpr int kInch = corOutputWriter::kInchToMillimetre;
constexpr int kMetric = corOutputWriter::kMillimetreToInch;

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
      // A text that is no number stores nothing (the input's check refuses
      // it before it comes here), not the number it starts with.
      {kInch, u"X", u"abc", 0.0},
      {kInch, u"X", u"7abc", 0.0},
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
  h.output.SetInputParam(u"SO", u" 12 ");
  h.output.SetInputParam(u"PA", u" 1.5 mm");
  h.output.SetInputParam(u"QQ", u"4");
  EXPECT_EQ(h.registers.GetRegister(u"SO")->GetLong(), 12);
  EXPECT_EQ(h.registers.GetRegister(u"PA")->GetString(0), u" 1.5 mm");
  // A register nothing typed stores nothing and stays untyped.
  EXPECT_EQ(h.registers.GetRegister(u"QQ")->GetValueType(), qvcom::VT_EMPTY);
  EXPECT_TRUE(h.info.errors.empty());
}

// What a register holds, bit for bit.
std::string Snapshot(corRegBase& reg) {
  std::string state = std::to_string(reg.GetValueType()) + " init " + std::to_string(reg.GetInitState()) + " updated " +
                      std::to_string(reg.IsUpdated(0));
  switch (reg.GetValueType()) {
    case qvcom::VT_R8: {
      const double raw = *reg.GetRawRealRef(0);
      std::uint64_t bits = 0;
      std::memcpy(&bits, &raw, sizeof bits);
      state += " raw " + std::to_string(bits) + " rounded " + std::to_string(reg.GetRealEx(2, 1, 0, 0, 1)) +
               " previous " + std::to_string(reg.GetRealEx(2, 1, 0, 1, 0));
      break;
    }
    case qvcom::VT_I4:
      state += " " + std::to_string(reg.GetLong()) + " previous " + std::to_string(reg.GetPrevLong());
      break;
    case qvcom::VT_BSTR: state += " " + reg.GetString(0).ToUtf8() + " previous " + reg.GetPrevString().ToUtf8(); break;
    default: break;
  }
  return state;
}

TEST(InputParameters, ARealGivenAsANumberStoresWhatItsTextStores) {
  const double values[] = {12.7, -3.25, 0.0, -0.0, 2.5, -2.5, 0.1 + 0.2, 1.0 / 3.0, -123456.78901234567,
                           // Exponent forms in the text, both ways round.
                           1e-5, 1.5e-7, -2.5e-300, 1e20, 1e21, 123456789012.5, 123456789012345678.0,
                           // Beyond an integer register's range, and the extremes of a double.
                           3e9, -3e9, DBL_MAX, DBL_MIN, DBL_TRUE_MIN};
  // Real lengths (converted; XF also marks a from point of the input), a
  // real that is no length, a text, a register nothing typed, and a new id.
  // (An integer register takes whole numbers only.)
  const char16_t* ids[] = {u"X", u"XF", u"TL", u"NX", u"PA", u"QQ", u"NEW"};
  // One pair of writers per conversion: each register goes through the
  // same sequence of values on both, so what a value leaves behind for the
  // next (previous value, update state) is compared too.
  for (const int conversion : {kNone, kInch, kMetric}) {
    OutputHarness asText, asNumber;
    asText.output.SetUnitConversion(conversion);
    asNumber.output.SetUnitConversion(conversion);
    for (const double value : values)
      for (const char16_t* id : ids) {
        qvtext::RealTextBuffer buffer;
        const std::u16string_view text = qvtext::RealText(value, buffer);
        SCOPED_TRACE(utlBstring(id).ToUtf8() + " " + utlBstring(text).ToUtf8() + " " + std::to_string(conversion));
        asText.output.SetInputParam(id, text);
        asNumber.output.SetInputReal(*asNumber.registers.GetRegister(id), value);
        EXPECT_EQ(Snapshot(*asNumber.registers.GetRegister(id)), Snapshot(*asText.registers.GetRegister(id)));
        EXPECT_EQ(asNumber.info.errors.size(), asText.info.errors.size());
        EXPECT_EQ(asNumber.shared.Positioning.FromPointInput(), asText.shared.Positioning.FromPointInput());
        EXPECT_EQ(asNumber.shared.Positioning.FromPointInput(),
                  utlBstring(id) == u"XF" ? 1 : 0);  // every time, not only once
        // Taking the from point clears what the input gave of it.
        const double none[6] = {};
        corPositioningPlanner(asText.shared.Positioning).FromPointTaken(none, false);
        corPositioningPlanner(asNumber.shared.Positioning).FromPointTaken(none, false);
      }
  }
}

// NaN and the infinities are refused as input, given as a number or as the
// text of a real register (error 418, a CLDATA reading error), and nothing
// is stored; a text register takes such a text as it takes any.
TEST(InputParameters, ARealThatIsNotFiniteIsRefused) {
  const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const double value : values) {
    qvtext::RealTextBuffer buffer;
    const std::u16string_view text = qvtext::RealText(value, buffer);
    SCOPED_TRACE(utlBstring(text).ToUtf8());
    for (const char16_t* id : {u"X", u"TL", u"PA"}) {
      OutputHarness h;
      corRegBase& reg = *h.registers.GetRegister(id);
      const auto stored = [&reg] { return qvcom::Bstr(reg.GetAsVariant(0).ToBstr()).ToUtf8(); };
      const std::string before = stored();
      const auto error =
          qvtest::ExpectRaised(h.info, corOutputWriter::kNotFiniteNumber, [&] { h.output.SetInputReal(reg, value); });
      EXPECT_EQ(error.args, (std::vector<std::u16string>{id, std::u16string(text)}));
      EXPECT_EQ(h.info.GetMessageCategory(), utlInfoOutput::kCldataReadingError);
      EXPECT_EQ(stored(), before);
      if (reg.GetValueType() == qvcom::VT_R8) {
        qvtest::ExpectRaised(h.info, corOutputWriter::kNotFiniteNumber,
                             [&] { h.output.SetInputParam(utlBstring(id), text); });
        EXPECT_EQ(stored(), before);
      } else {
        h.output.SetInputParam(utlBstring(id), text);
        EXPECT_EQ(reg.GetString(0), text);
      }
    }
  }
}

}  // namespace
