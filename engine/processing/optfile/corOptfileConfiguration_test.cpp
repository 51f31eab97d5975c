// The configuration section: each setting from its element, the checks of
// arcs and feed rates, the automatic coordinate control, and the set-up of
// the transformer with its calls in order and its failures.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/MockTrsLink.h"
#include "engine/foundation/registers/corRegArcAngle.h"
#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/testing/OptfileEngine.h"

namespace {

using qvtest::ConfigElement;
using qvtest::Configuration;
using qvtest::OptfileEngine;
using qvtest::OptionFileText;

// Each change gives an element name and the full attribute text to write for it, not a merge with
// the base: naming only linear for the units leaves angular out, which a case below relies on. The
// text "-" takes the element out altogether, and an empty text leaves it in place without
// attributes.
std::string ConfigFile(std::initializer_list<ConfigElement> changes) { return OptionFileText(Configuration(changes)); }

// One read changes many elements at once, and the values come out in three places: the shared
// settings, the registers looked up by id, and the tolerances object that the transformer hands
// out. A new setting has to be checked where it lands.
TEST(corOptfileConfiguration, BaseConfigurationSettings) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ConfigFile({
      {"qvl:config-spline", R"(value="2")"},
      {"qvl:config-time-format", R"(value="HH:MM:SS")"},
      {"qvl:config-date-format", R"(value="dd.mm.yyyy")"},
      {"qvl:config-number-formatting", R"(decimalSeparator="," exponentLetter="E")"},
      {"qvl:config-separator", R"(value="  ")"},
      {"qvl:config-trim-spaces", R"(value="1")"},
      {"qvl:config-line-end", R"(value=" ;")"},
      {"qvl:config-arc-tolerance", R"(mode="1" value="0.005")"},
      {"qvl:config-frame-number", R"(output="1" start="100" end="9000" step="5")"},
      {"qvl:config-multiaxis", R"(linearization="0")"},
      {"qvl:config-multiaxis-tolerance", R"(source="1" linear="0.02")"},
      {"qvl:config-multiaxis-drilling", R"(mxsDrillEnable="ON")"},
  }))) << e.LastError();
  EXPECT_EQ(e.Register(u"SM").GetLong(), 2);
  // The file's format words become strftime-style codes. The same letters MM turn into %M in the
  // time and, as mm, into %m in the date, so the two formats cannot share one plain replacement
  // table that ignores case.
  EXPECT_EQ(e.shared.TimeFormat, u"%H:%M:%S");
  EXPECT_EQ(e.shared.DateFormat, u"%d.%m.%Y");
  EXPECT_EQ(e.shared.DecimalSeparator, u",");
  EXPECT_EQ(e.shared.ExponentLetter, u"E");
  EXPECT_EQ(e.shared.WordSeparator, u"  ");
  EXPECT_TRUE(e.shared.TrimSpaces);
  EXPECT_EQ(e.shared.LineEnd, u" ;");
  EXPECT_EQ(e.shared.ArcToleranceMode, 1);
  EXPECT_DOUBLE_EQ(e.Register(u"AT").GetReal(0), 0.005);
  // The cast to a reference throws if N is some other kind of register, so the test fails here
  // instead of reading a wrong object. The start value 100 is the register's current value after
  // the read, and the step 5 is held beside it.
  auto& number = dynamic_cast<corRegFrameNum&>(e.Register(u"N"));
  EXPECT_EQ(number.GetReal(0), 100.0);
  EXPECT_EQ(number.GetStep(), 5.0);
  EXPECT_EQ(e.shared.MultiaxisLinearization, 0);
  EXPECT_EQ(e.shared.MultiaxisToleranceSource, 1);
  EXPECT_DOUBLE_EQ(e.transformer->Tolerances().linear, 0.02);
  EXPECT_TRUE(e.shared.MultiaxisDrilling);
  EXPECT_FALSE(e.shared.MultiaxisDrillAvoidACC);  // left out: off
  EXPECT_TRUE(e.output.messages.empty());
}

// The shared setting and the register UE answer separately. "THE SAME" and a missing attribute
// both give 2, and UE then still shows a real unit, MM, so code that needs to know whether units
// were chosen must ask the shared setting, not UE.
TEST(corOptfileConfiguration, LinearUnits) {
  const struct {
    const char* linear;
    int units;
    const char16_t* ue;
  } cases[] = {
      {"linear=\"MM\"", 0, u"MM"},
      {"linear=\"INCH\"", 1, u"INCH"},
      {"linear=\"THE SAME\"", 2, u"MM"},
      {"", 2, u"MM"},  // left out: the units as they were
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linear);
    OptfileEngine e;
    // The angular attribute may not be left out, unlike linear, so it is added to every case;
    // without it the last case would end with a missing attribute instead of showing what a
    // missing linear does.
    const std::string units = std::string(c.linear) + " angular=\"DEG\"";
    ASSERT_TRUE(e.Read(ConfigFile({{"qvl:config-units", units}}))) << e.LastError();
    EXPECT_EQ(static_cast<int>(e.shared.Units), c.units);
    EXPECT_EQ(e.Register(u"UE").GetText(), c.ue);
  }
}

TEST(corOptfileConfiguration, AngularUnitsAndArcAngleScale) {
  OptfileEngine degrees;
  ASSERT_TRUE(degrees.Read(ConfigFile({{"qvl:config-arcs", R"(origin="90" min="1.5" max="359")"}})))
      << degrees.LastError();
  auto& arc = dynamic_cast<corRegArcAngle&>(degrees.Register(u"AA"));
  EXPECT_EQ(arc.Origin, 90.0);
  EXPECT_EQ(arc.Minimum, 1.5);
  EXPECT_EQ(arc.Maximum, 359.0);
  // The factor turns radians into the unit of the file: with degrees it is about 57.2958, so a
  // quarter circle of 1.5708 becomes 90. With radians, below, it has to be exactly 1. The origin
  // and the limits are stored as written, without this factor.
  EXPECT_DOUBLE_EQ(arc.Scale, 180.0 / std::numbers::pi);
  EXPECT_EQ(degrees.Register(u"SD").GetText(), u"DEG");

  OptfileEngine radians;
  ASSERT_TRUE(radians.Read(ConfigFile({{"qvl:config-units", R"(linear="MM" angular="RAD")"}})));
  EXPECT_EQ(radians.shared.AngularUnits, corAngularUnits::kRadians);
  EXPECT_EQ(radians.Register(u"SD").GetText(), u"RAD");
  EXPECT_EQ(dynamic_cast<corRegArcAngle&>(radians.Register(u"AA")).Scale, 1.0);
}

// A word, a mode or a switch that the file's editor would not write, which
// the settings would otherwise take silently or leave as they were: the
// read ends naming the attribute, the element and its line, the value last.
TEST(corOptfileConfiguration, ValuesNoSettingTakesEndTheRead) {
  namespace msg = corOptfileMessage;
  // The args column holds only what follows the three leading arguments. For a word that is the
  // list of allowed words and then the value found; for a range it is the lowest, the highest and
  // the value, as in 0, 5, 9 for an origin of 9. The words are compared with their case, so "mm"
  // and "deg" are refused.
  const struct {
    ConfigElement change;
    int number;
    std::vector<std::u16string> args;  // after attribute, element and line
  } cases[] = {
      {{"qvl:config-units", R"(linear="INCH")"}, msg::kAttributeMissing, {}},
      {{"qvl:config-units", R"(linear="INCH" angular="deg")"}, msg::kNotAWord, {u"'DEG', 'RAD'", u"deg"}},
      {{"qvl:config-units", R"(linear="mm" angular="DEG")"}, msg::kNotAWord, {u"'MM', 'INCH', 'THE SAME'", u"mm"}},
      {{"qvl:config-units", R"(linear="" angular="DEG")"}, msg::kNotAWord, {u"'MM', 'INCH', 'THE SAME'", u""}},
      {{"qvl:config-wp-definition", R"(value="matrix" eulerConvention="0")"},
       msg::kNotAWord,
       {u"'MACHINE', 'EULER'", u"matrix"}},
      {{"qvl:config-wp-definition", R"(value="EULER" eulerConvention="24")"}, msg::kOutOfRange, {u"-1", u"23", u"24"}},
      {{"qvl:config-wp-definition", R"(value="EULER" eulerConvention="")"}, msg::kNotANumber, {u""}},
      {{"qvl:config-arc-tolerance", R"(mode="7" value="0.01")"}, msg::kOutOfRange, {u"0", u"1", u"7"}},
      {{"qvl:config-arc-tolerance", R"(mode="-1" value="0.01")"}, msg::kOutOfRange, {u"0", u"1", u"-1"}},
      {{"qvl:config-circular", R"(interpolation_xy="true" maxRadius="1")"}, msg::kNotAWord, {u"'0', '1'", u"true"}},
      {{"qvl:config-circular", R"(interpolation_xy="1" quadrant="2" maxRadius="1")"},
       msg::kOutOfRange,
       {u"0", u"1", u"2"}},
      {{"qvl:config-multiaxis", R"(linearization="5")"}, msg::kOutOfRange, {u"0", u"1", u"5"}},
      {{"qvl:config-multiaxis-tolerance", R"(source="3" linear="0.001")"}, msg::kOutOfRange, {u"0", u"1", u"3"}},
      {{"qvl:config-multiaxis-feedrate", R"(calculation="9" coefficient="1")"}, msg::kOutOfRange, {u"0", u"3", u"9"}},
      {{"qvl:config-drill-hole-top", R"(origin="9" negative="0")"}, msg::kOutOfRange, {u"0", u"5", u"9"}},
      {{"qvl:config-drill-retract-2nd-height", R"(origin="4" negative="2")"}, msg::kOutOfRange, {u"0", u"1", u"2"}},
      {{"qvl:config-multiaxis-drilling", R"(mxsDrillEnable="0FF")"}, msg::kNotAWord, {u"'OFF', 'ON'", u"0FF"}},
      {{"qvl:config-multiaxis-drilling", R"(mxsDrillAvoidACC="on")"}, msg::kNotAWord, {u"'OFF', 'ON'", u"on"}},
      {{"qvl:config-machine-attach-point", R"(mapoPointType="TOOL_TIP")"},
       msg::kNotAWord,
       {u"'tool_tip', 'gauge_face', 'pivot', 'user'", u"TOOL_TIP"}},
      {{"qvl:config-automatic-coordinate-control", R"(accEnable="true")"}, msg::kNotAWord, {u"'0', '1'", u"true"}},
      // A tolerance of 0 where the file's own is used would cut every arc as one line.
      {{"qvl:config-arc-tolerance", R"(mode="1" value="0")"}, msg::kZero, {}},
      {{"qvl:config-feedrates", R"(min="-1" maxRapid="100" maxCutting="50")"},
       msg::kOutOfRange,
       {u"0", u"1000000000", u"-1"}},
      {{"qvl:config-retract-reconfig", R"(reconfigMode="simple")"}, msg::kAttributeMissing, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change.name + " " + c.change.attributes);
    OptfileEngine e;
    const std::string text = ConfigFile({c.change});
    const auto report = e.ReadFailing(text, c.number);
    // Guards the indexing below and the iterator at begin() + 3. As an ASSERT it leaves the whole
    // test, so the cases after a report that is too short are not run.
    ASSERT_GE(report.args.size(), 3u);
    // The element's line in the file: one line per configuration element.
    const std::size_t at = text.find("<" + c.change.name + " ");
    const std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    // A missing attribute is reported in another order, with the element first and its line
    // second, and there is no value to compare. The remaining checks assume the attribute first,
    // so they are skipped.
    if (c.number == msg::kAttributeMissing) {
      EXPECT_EQ(report.args[0], qvtext::Utf8ToUtf16(c.change.name));
      EXPECT_EQ(report.args[1], qvtext::Utf8ToUtf16(line));
      continue;
    }
    EXPECT_EQ(report.args[1], qvtext::Utf8ToUtf16(c.change.name));
    EXPECT_EQ(report.args[2], qvtext::Utf8ToUtf16(line));
    EXPECT_EQ(std::vector<std::u16string>(report.args.begin() + 3, report.args.end()), c.args);
    EXPECT_EQ(e.shared.AngularUnits, corAngularUnits::kDegrees);  // nothing after the value is set
  }
}

// This element is more lenient than the units: "euler" and "Machine" are accepted in any case and
// WM shows them in capitals, while a word that is still unknown in capitals, such as "matrix",
// ends the read. The convention may be missing altogether, as in the second read, but not present
// and empty.
TEST(corOptfileConfiguration, WorkplaneDefinitionIsUpperCased) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ConfigFile({{"qvl:config-wp-definition", R"(value="euler" eulerConvention="3")"}})));
  EXPECT_EQ(e.shared.WorkplaneDefinition, corWorkplaneDefinition::kEulerAngles);
  EXPECT_EQ(e.Register(u"WM").GetText(), u"EULER");

  OptfileEngine machine;
  ASSERT_TRUE(machine.Read(ConfigFile({{"qvl:config-wp-definition", R"(value="Machine")"}})));
  EXPECT_EQ(machine.shared.WorkplaneDefinition, corWorkplaneDefinition::kMachineAngles);
  EXPECT_EQ(machine.Register(u"WM").GetText(), u"MACHINE");
}

// -1 names none: the convention stays as it was.
TEST(corOptfileConfiguration, EulerConventionCodes) {
  // The number in the file is not the code that is stored. The values here fit 2n for 0 to 11 and
  // 2(n - 12) + 1 for 12 to 23: 11 gives 22, 12 gives 1, and 23 gives 23. The cases sit at both
  // ends of the two halves, where a slip would show.
  const struct {
    const char* convention;
    int code;
  } cases[] = {{"0", 0}, {"11", 22}, {"12", 1}, {"23", 23}, {"-1", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.convention);
    OptfileEngine e;
    const std::string attributes = std::string(R"(value="EULER" eulerConvention=")") + c.convention + "\"";
    ASSERT_TRUE(e.Read(ConfigFile({{"qvl:config-wp-definition", attributes}}))) << e.LastError();
    EXPECT_EQ(e.shared.EulerConvention, c.code);
  }
}

TEST(corOptfileConfiguration, CircularInterpolationPerPlane) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ConfigFile(
      {{"qvl:config-circular",
        R"(interpolation_xy="1" interpolation_xz="0" quadrant="1" linSource="1" maxRadius="500" minRadius="0.5")"}})));
  EXPECT_TRUE(e.shared.CircularEnabled);
  // The sense is reversed between file and setting: interpolation "1" keeps arcs in the plane, so
  // linearizing is false, and "0" makes it true. One plane with "1" is enough here to enable
  // circular output as a whole.
  EXPECT_FALSE(e.shared.LinearizeXY);
  EXPECT_TRUE(e.shared.LinearizeXZ);
  EXPECT_FALSE(e.shared.LinearizeYZ);  // left out: neither "0" nor "1"
  EXPECT_TRUE(e.shared.QuadrantMode);
  EXPECT_TRUE(e.shared.LinearizationSource);
  EXPECT_EQ(e.shared.MaxArcRadius, 500.0);
  EXPECT_EQ(e.shared.MinArcRadius, 0.5);

  OptfileEngine none;
  ASSERT_TRUE(none.Read(ConfigFile({{"qvl:config-circular", R"(maxRadius="1")"}})));
  // With no plane named, the linearize flags stay false although no arcs are to be written. A
  // false flag therefore means arcs only together with CircularEnabled, and code must test both.
  EXPECT_FALSE(none.shared.CircularEnabled);
  EXPECT_FALSE(none.shared.LinearizeXY);
}

TEST(corOptfileConfiguration, MinimumArcRadiusAboveMaximumIsError3) {
  OptfileEngine e;
  // A maximum of 0 is compared like any other number and does not stand for "no limit", so a
  // minimum of 5 is above it. The report gives the minimum first, then the maximum.
  const auto report = e.ReadFailing(ConfigFile({{"qvl:config-circular", R"(minRadius="5" maxRadius="0")"}}), 3);
  EXPECT_EQ(report.flagOrKind, 1);
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"5", u"0"}));
  EXPECT_EQ(e.shared.MinArcRadius, 5.0);  // both written before the check
  EXPECT_EQ(e.shared.MaxArcRadius, 0.0);
  // The read ends at the circular element, before the feed rate limits are handed to the
  // transformer, so it does not receive part of a refused configuration.
  EXPECT_EQ(e.transformer->CountCalls("SetFeedrateLimits"), 0);
}

TEST(corOptfileConfiguration, FeedRateChecks) {
  // In the first case the minimum 10 is above both maxima and the cutting rate 5 is also above the
  // rapid rate 1, so two checks would fail and the order decides. In the second only cutting above
  // rapid is wrong. The third differs from the accepted case in the next test only by its rapid
  // rate of 0, which is what makes it an error.
  const struct {
    const char* feedrates;
    int error;
  } cases[] = {
      {R"(min="10" maxRapid="1" maxCutting="5")", 87},  // 87 before 88
      {R"(min="1" maxRapid="40" maxCutting="50")", 88},
      {R"(min="0" maxRapid="0" maxCutting="0")", 89},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feedrates);
    OptfileEngine e;
    const auto report = e.ReadFailing(ConfigFile({{"qvl:config-feedrates", c.feedrates}}), c.error);
    EXPECT_EQ(report.flagOrKind, 1);
    EXPECT_TRUE(e.output.messages.empty());  // no warning before an error
    EXPECT_EQ(e.transformer->CountCalls("SetFeedrateLimits"), 0);
  }
}

// Zero is allowed for the minimum and the cutting rate as long as the rapid rate is not zero. Both
// warnings are given, in the order 4 then 5, and the read goes on.
TEST(corOptfileConfiguration, ZeroFeedRatesWarnAndStillSetTheLimits) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ConfigFile({{"qvl:config-feedrates", R"(min="0" maxRapid="5000" maxCutting="0")"}})))
      << e.LastError();
  ASSERT_EQ(e.output.MessageNumbers(), (std::vector<int>{4, 5}));
  EXPECT_EQ(e.output.messages[0].flagOrKind, utlInfoOutput::kWarningKind);
  EXPECT_EQ(e.output.messages[0].format, u"Minimum Feed Rate value is zero.");
  EXPECT_EQ(e.output.messages[1].format, u"Maximum Cutting Feed Rate value is zero.");
  // The same pair of limits has to reach four rate registers, as well as RM and MF, which carry
  // the two values on their own. A limit added to one of these and forgotten in another would let
  // them disagree.
  for (const char16_t* id : {u"F", u"RS", u"RP", u"RC"}) {
    auto& rate = dynamic_cast<corRegRate&>(e.Register(id));
    EXPECT_EQ(rate.GetMaximumRapid(), 5000.0);
    EXPECT_EQ(rate.GetMaximumCutting(), 0.0);
  }
  EXPECT_EQ(e.Register(u"RM").GetReal(0), 5000.0);
  EXPECT_EQ(e.Register(u"MF").GetReal(0), 0.0);
  const auto* limits = e.transformer->LastCall("SetFeedrateLimits");
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(limits->Arg(1), 5000.0);
}

TEST(corOptfileConfiguration, DrillingSettings) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ConfigFile({
      {"qvl:config-drill-clear-plane", R"(origin="1" negative="1")"},
      {"qvl:config-drill-first-depth", R"(negative="0")"},
      {"qvl:config-drill-peck-depth", R"(origin="3" negative="1")"},
      {"qvl:config-drill-retract-2nd-height", R"(origin="4" negative="1")"},
  })));
  // The clear plane and the second retract height use different origins, 1 and 4, so a value
  // stored under the wrong element would show.
  EXPECT_EQ(e.shared.DrillClearPlaneOrigin, 1);
  EXPECT_TRUE(e.shared.DrillClearPlaneNegative);
  EXPECT_EQ(e.shared.DrillFirstDepthOrigin, 0);  // absent: 0, not the reset value 5
  EXPECT_EQ(e.shared.DrillHoleTopOrigin, 5);
  EXPECT_TRUE(e.shared.DrillPeckDepthNegative);
  EXPECT_EQ(e.shared.DrillRetract2ndHeightOrigin, 4);
  EXPECT_TRUE(e.shared.DrillRetract2ndHeightNegative);
}

TEST(corOptfileConfiguration, AttachPointTexts) {
  // The point type maps to 1 to 4, with 0 kept when nothing is given. The tool tip setting is 1
  // for "ON" and 0 both for "OFF" and when the attribute is missing.
  const struct {
    const char* attributes;
    int setting, toolTip;
  } cases[] = {
      {R"(mapoPointType="tool_tip" mapo3AxisTT="ON")", 1, 1},
      {R"(mapoPointType="gauge_face" mapo3AxisTT="OFF")", 2, 0},
      {R"(mapoPointType="pivot")", 3, 0},
      {R"(mapoPointType="user")", 4, 0},
      {"", 0, 0},  // left out: unchanged from construction
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    OptfileEngine e;
    ASSERT_TRUE(e.Read(ConfigFile({{"qvl:config-machine-attach-point", c.attributes}}))) << e.LastError();
    EXPECT_EQ(e.CoordControl().AttachPointSetting, c.setting);
    EXPECT_EQ(e.CoordControl().ThreeAxisToolTip, c.toolTip);
  }
}

// The switch answers of the three machining modes with MW, XP and TC off:
// 2 where the option file asks for the switch, 1 where it does not.
std::array<std::array<int, 3>, 3> Switches(OptfileEngine& e) {
  std::array<std::array<int, 3>, 3> answers{};
  // Modes 1, 2 and 3 stand for 3-axis, 3+2 and multi-axis, in the order of the three cfg texts.
  // The row index is the mode less one, and the columns are workplane, RTCP and length
  // compensation. The engine is left in mode 3 afterwards.
  for (int mode = 1; mode <= 3; ++mode) {
    e.CoordControl().SetMachiningMode(mode);
    answers[mode - 1] = {e.CoordControl().LocalWorkplaneSwitch(), e.CoordControl().RtcpSwitch(),
                         e.CoordControl().LengthCompensationSwitch()};
  }
  return answers;
}

TEST(corOptfileConfiguration, CoordinateControlSwitchesPerMode) {
  using Answers = std::array<std::array<int, 3>, 3>;
  // The answers fit reading the last three characters of each text, with n giving 2 and other
  // letters 1: "nab" gives 2, 1, 1. In the first case "x3yy" ends in "3yy", whose 3 leads to
  // "mab", whose m leads to "xxynn"; its "ynn" gives 1, 2, 2 for all three modes.
  const struct {
    const char* attributes;
    int enabled, preset;
    Answers answers;
  } cases[] = {
      // 3+2 takes the multi-axis switches ("m"), 3-axis those of 3+2 ("3").
      {R"(accEnable="1" accPreset="acc_preset_mxs_rtcp" cfg3axis="x3yy" cfg3plus2="mab" cfgMultiaxis="xxynn")", 1, 3,
       Answers{{{1, 2, 2}, {1, 2, 2}, {1, 2, 2}}}},
      {R"(accEnable="1" accPreset="acc_preset_mxs_rtcp_wp" cfg3axis="nab" cfg3plus2="nnn" cfgMultiaxis="yyy")", 1, 4,
       Answers{{{2, 1, 1}, {2, 2, 2}, {1, 1, 1}}}},
      {R"(accEnable="1" cfg3axis="yyn" cfg3plus2="yny" cfgMultiaxis="nyy")", 1, 0,
       Answers{{{1, 1, 2}, {1, 2, 1}, {2, 1, 1}}}},
      {R"(accPreset="acc_preset_mxs" cfg3axis="nnn" cfg3plus2="nnn" cfgMultiaxis="nnn")", 0, 0,
       Answers{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}},
      // Off: the texts are not read, short ones included.
      {R"(accEnable="0" cfg3axis="" cfg3plus2="n" cfgMultiaxis="nn")", 0, 0,
       Answers{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    OptfileEngine e;
    ASSERT_TRUE(e.Read(ConfigFile({{"qvl:config-automatic-coordinate-control", c.attributes}}))) << e.LastError();
    EXPECT_EQ(e.CoordControl().IsEnabled(), c.enabled);
    EXPECT_EQ(e.CoordControl().GetPreset(), c.preset);
    // The answers are compared only while the control is on; the rows of ones in the disabled
    // cases are fillers. Those cases still check that the preset stays 0, even where a preset is
    // named.
    if (c.enabled) {
      EXPECT_EQ(Switches(e), c.answers);
    }
  }
}

TEST(corOptfileConfiguration, ShortSwitchTextIsReported) {
  OptfileEngine e;
  // The text "m" would point to the multi-axis switches, but its length is checked all the same.
  // Here the report holds the attribute, the element and the text, without the line that the value
  // checks above include.
  const auto report = e.ReadFailing(
      ConfigFile({{"qvl:config-automatic-coordinate-control",
                   R"(accEnable="1" accPreset="acc_preset_3axis" cfg3axis="nnn" cfg3plus2="m" cfgMultiaxis="nnn")"}}),
      corOptfileMessage::kTextTooShort);
  EXPECT_EQ(report.flagOrKind, 1);
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"cfg3plus2", u"qvl:config-automatic-coordinate-control", u"m"}));
}

TEST(corOptfileConfiguration, TransformerCallsInOrder) {
  OptfileEngine e;
  // Empties the log so that the comparison below sees the calls of the read alone. That comparison
  // is exact in names, order and count, so a call added to or moved within the read must be
  // changed here too.
  e.transformer->ClearCallLog();
  ASSERT_TRUE(e.Read(OptionFileText(qvtest::BaseConfiguration()))) << e.LastError();
  const std::vector<std::string> expected{
      "Clean",          "SetFeedrateLimits",      "SetFeedrateMode",         "SetAxesNumber",
      "LoadMTDListing", "GetTolerancesObjectPtr", "SetRetractAndReconfigure"};
  EXPECT_EQ(e.transformer->CallNames(), expected);
  const auto* limits = e.transformer->LastCall("SetFeedrateLimits");
  ASSERT_NE(limits, nullptr);
  // The limits are passed as minimum, rapid and cutting, in that order. All three are plain
  // numbers, so a swap would compile and only show here.
  EXPECT_EQ(limits->Arg(0), 1.0);
  EXPECT_EQ(limits->Arg(1), 10000.0);
  EXPECT_EQ(limits->Arg(2), 5000.0);
  int axes = 0;
  e.transformer->GetAxesNumber(&axes);
  EXPECT_EQ(axes, 6);  // always a full machine-tool definition
}

TEST(corOptfileConfiguration, FailingTransformerCallEndsTheReadWithItsMessage) {
  OptfileEngine e;
  // 612 fits in ten bits, whose highest value is 1023, so it comes back whole from the mask below.
  // The stored code is negative because of the error flag, hence the sign is turned before
  // masking.
  e.transformer->InjectFailure("LoadMTDListing", qvtest::IdentityTrsLink::ErrorCode(612), u"Not a machine");
  EXPECT_FALSE(e.Read(OptionFileText(qvtest::BaseConfiguration())));
  // Filed with the transformer's text, numbered by the code's low ten bits, with the error flag.
  ASSERT_TRUE(e.output.IsReported());
  EXPECT_LT(e.output.GetStoredCode(), 0);
  EXPECT_EQ(-e.output.GetStoredCode() & 0x3FF, 612);
  EXPECT_THAT(qvtext::Utf16ToUtf8(e.output.LastMsgText()), ::testing::HasSubstr("Not a machine"));
  EXPECT_EQ(e.transformer->CountCalls("SetRetractAndReconfigure"), 0);
}

TEST(corOptfileConfiguration, WithoutTransformerNothingIsRead) {
  OptfileEngine e;
  e.shared.Transformer = nullptr;
  const auto report =
      e.ReadFailing(OptionFileText(Configuration({{"qvl:config-units", R"(linear="INCH" angular="RAD")"}})), 5);
  EXPECT_EQ(report.format, u"Multiaxis transformer is not attached!");
  EXPECT_EQ(report.flagOrKind, 1);
  EXPECT_EQ(e.shared.Units, corLinearUnits::kAsInput);
  EXPECT_EQ(e.shared.AngularUnits, corAngularUnits::kDegrees);
}

TEST(corOptfileConfiguration, MissingElementIsReportedByName) {
  OptfileEngine e;
  const auto report = e.ReadFailing(OptionFileText(Configuration({{"qvl:config-retract-reconfig", "-"}})),
                                    corOptfileMessage::kElementMissing);
  EXPECT_EQ(report.flagOrKind, 1);
  EXPECT_EQ(report.args, std::vector<std::u16string>{u"qvl:config-retract-reconfig"});
  // Everything before it was read.
  EXPECT_EQ(e.transformer->CountCalls("LoadMTDListing"), 1);
}

TEST(corOptfileConfiguration, MissingConfigurationEndsWithoutReport) {
  OptfileEngine e;
  // A root with no configuration in it makes the read return false with nothing filed and no error
  // listed. A caller must therefore look at the result itself and cannot wait for a report.
  EXPECT_FALSE(e.Read(std::string_view(R"(<qvl:option-file xmlns:qvl="urn:Kerrow"/>)")));
  EXPECT_FALSE(e.output.IsReported());
  EXPECT_TRUE(e.output.errors.empty());
}

// Retract and reconfigure as the transformer receives it.
class RetractArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    using ::testing::_;
    using ::testing::Return;
    ON_CALL(*mock, get_LastMsgText(_)).WillByDefault(Return(qvcom::S_OK));
    // The mock hands out the address of the fixture's own tolerances, without a copy, so that
    // object has to stay alive for as long as a read may use the pointer.
    ON_CALL(*mock, GetTolerancesObjectPtr(_)).WillByDefault([this](matTolerances** out) {
      *out = &tolerances;
      return qvcom::S_OK;
    });
    e.shared.Transformer = mock;
  }
  qvcom::ComPtr<::testing::NiceMock<qvtest::MockTrsLink>> mock =
      qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  matTolerances tolerances;
  // Declared last, so it is destroyed first, while the mock and the tolerances it was given still
  // exist. Moving it above them would reverse that.
  OptfileEngine e;
};

TEST_F(RetractArguments, FromTheElementsAttributes) {
  using ::testing::_;
  using ::testing::DoubleEq;
  using ::testing::Return;
  const struct {
    const char* attributes;
    int enabled, withoutRetract, minimise, rotations;
    // The plunge percentage becomes a fraction, 50 giving 0.5. A rate mode of "0" sends -1 and
    // drops the rate in the file, as with the retract rate 300 in the first case; mode "1" sends
    // the rate itself, and so does a missing mode, where the missing rate is 0.
    double withdrawal, coefficient, retractRate, plungeRate;
  } cases[] = {
      {R"(limitMode="stop_program" minMode="1" rotateLimit="2" reconfigMode="simple" withdrawal="10" plungeDistPerc="50" retractRateMode="0" retractRate="300" plungeRateMode="1" plungeRate="200")",
       0, 0, 1, 2, 10.0, 0.5, -1.0, 200.0},
      {R"(limitMode="reconfig_only" minMode="0" rotateLimit="1" reconfigMode="simple" withdrawal="0" plungeDistPerc="100" retractRateMode="1" retractRate="300" plungeRateMode="0" plungeRate="200")",
       1, 1, 0, 1, 0.0, 1.0, 300.0, -1.0},
      // Left out: retract and reconfigure at the rates given (0).
      {R"(rotateLimit="3" reconfigMode="simple")", 1, 0, 0, 3, 0.0, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    ::testing::Mock::VerifyAndClearExpectations(mock.Get());
    // Expectations of the previous case are verified and cleared just before, so a missed call is
    // reported under its own case; the defaults from SetUp stay. The fifth argument is left open,
    // and exactly one call is allowed.
    EXPECT_CALL(*mock, SetRetractAndReconfigure(c.enabled, c.withoutRetract, c.minimise, c.rotations, _,
                                                DoubleEq(c.withdrawal), DoubleEq(c.coefficient),
                                                DoubleEq(c.retractRate), DoubleEq(c.plungeRate), nullptr))
        .WillOnce(Return(qvcom::S_OK));
    // The engine is used again for each case, so it is reset to drop the settings of the previous
    // one. The mock must remain attached through this, or the expected call would not arrive.
    e.Reset();
    ASSERT_TRUE(e.Read(ConfigFile({{"qvl:config-retract-reconfig", c.attributes}}))) << e.LastError();
  }
}

TEST_F(RetractArguments, FailingCleanEndsTheReadBeforeTheConfiguration) {
  using ::testing::_;
  using ::testing::Return;
  // The top bit marks the result as a failure and 77 sits in its low ten bits, which is what the
  // masked check below finds. Unlike the failing machine listing above, this one is stored with a
  // positive sign, so the sign tells the two kinds apart.
  EXPECT_CALL(*mock, Clean(_)).WillOnce(Return(qvcom::MakeResult(0x80000000u | 0x00040000u | 77u)));
  EXPECT_CALL(*mock, SetFeedrateLimits(_, _, _, _)).Times(0);
  EXPECT_FALSE(e.Read(OptionFileText(qvtest::BaseConfiguration())));
  // Filed without the error flag.
  ASSERT_TRUE(e.output.IsReported());
  EXPECT_GT(e.output.GetStoredCode(), 0);
  EXPECT_EQ(e.output.GetStoredCode() & 0x3FF, 77);
}

}  // namespace
