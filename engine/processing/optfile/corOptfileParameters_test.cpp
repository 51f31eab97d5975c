// The parameters section: formats from their attributes, registers of each
// element kind bound to their formats, groups, axis registers, and the
// numbered failures of the register operations the section calls.
#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/testing/OptfileEngine.h"

namespace {

using qvtest::OptfileEngine;
using qvtest::ParametersFile;

// Hands back the text alone; the status that FormatNumber asks for goes no further than this
// function.
utlBstring Formatted(corWordFormat& format, double value) {
  int status = 0;
  return format.FormatNumber(value, status, 1);
}

// The element takes the place of the default format, so the size stays 1 and the default's
// settings are gone: the width is 0 here, while MissingSectionKeepsTheDefaults finds 9.
TEST(corOptfileParameters, FormatWithoutAttributesIsAllZero) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ParametersFile("<qvl:format/>"))) << e.LastError();
  ASSERT_EQ(e.formats.Size(), 1u);
  corWordFormat& format = e.formats.GetFormat(0);
  EXPECT_EQ(format.GetOutputToTape(), 0);
  EXPECT_EQ(format.GetWidth(), 0);
  EXPECT_EQ(format.GetDecPlaces(), 0);
  EXPECT_EQ(format.GetScale(), 0.0);
}

// ReadFormat shifts each attribute into one flag word: incremental by 2, sign by 3, trailZeros by
// 8. A 1 for incremental gives 4 and a 1 for sign gives 8, while a 3 for incremental would give
// 12, which is both at once.
TEST(corOptfileParameters, FlagFieldsArePackedAndAValueWiderThanItsFieldIsRefused) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ParametersFile(
      R"(<qvl:format incremental="1" sign="1" decSep="1" mDecPlaces="2" mScale="1" intZero="1" decZero="1" trailZeros="1"/>)")))
      << e.LastError();
  corWordFormat& format = e.formats.GetFormat(0);
  EXPECT_EQ(format.GetIncremental(), 1);
  // The plus comes from the sign field and the two places from mDecPlaces, with a scale of 1.
  EXPECT_EQ(Formatted(format, 2.5), u"+2.50");
  // incremental 3 would set the sign field's bit too: a plus sign nobody asked for.
  e.Reset();
  const auto report =
      e.ReadFailing(ParametersFile(R"(<qvl:format incremental="3" mScale="1"/>)"), corOptfileMessage::kOutOfRange);
  // The arguments follow the message's places: attribute, element, line, lowest and highest value,
  // and the text found. The line is counted in the whole text that ParametersFile builds, so a
  // change to what it puts before the fragment moves the 33.
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"incremental", u"qvl:format", u"33", u"0", u"1", u"3"}));
}

// ReadParameters marks only the format at position 0 as the first. That one replaces the default
// format, so two elements give a size of 2 and X, which stands in the second, gets index 1.
TEST(corOptfileParameters, FirstFormatRedefinesDefaultAndLaterOnesAppend) {
  OptfileEngine e;
  const std::string file =
      qvtest::OptionFileText(qvtest::Configuration({{"qvl:config-units", R"(linear="INCH" angular="DEG")"}}),
                             R"(<qvl:parameters>
  <qvl:format width="5" mDecPlaces="1" iDecPlaces="2" mScale="1" iScale="1"/>
  <qvl:format incremental="1" mDecPlaces="3" iDecPlaces="4" mScale="1" iScale="1">
    <qvl:param id="X" prefix="X" postfix="!"/>
  </qvl:format>
</qvl:parameters>)");
  ASSERT_TRUE(e.Read(file)) << e.LastError();
  ASSERT_EQ(e.formats.Size(), 2u);
  EXPECT_EQ(e.formats.GetFormat(0).GetWidth(), 5);
  corRegBase& x = e.Register(u"X");
  EXPECT_EQ(x.GetFormatIndex(), 1);
  EXPECT_EQ(x.GetDecimals(), 4);  // the inch places: the configuration chose inches
  EXPECT_EQ(x.GetPrefix(), u"X");
  EXPECT_EQ(x.GetPostfix(), u"!");
  EXPECT_EQ(x.GetValueMode(), 2);  // incremental
  // Registers that no format names keep format 0.
  EXPECT_EQ(e.Register(u"Y").GetFormatIndex(), 0);
}

// A type counts in two ways. TypeCode wants exactly one letter and types a user parameter even
// without a start value; AssignInitialValue looks at the first letter alone, and only when a still
// untyped plain register has a start value to take.
TEST(corOptfileParameters, InitialValuesAndTypes) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ParametersFile(R"(<qvl:format mDecPlaces="3" mScale="1">
    <qvl:user-param id="UR" name="Real by word" type="real"><qvl:init-value>2.5</qvl:init-value></qvl:user-param>
    <qvl:user-param id="UI" name="Counter" type="i"/>
    <qvl:param id="PS1" type="s"><qvl:init-value> text with blanks </qvl:init-value></qvl:param>
    <qvl:param id="PI1" type="integer"><qvl:init-value> 42 </qvl:init-value></qvl:param>
  </qvl:format>)")))
      << e.LastError();
  // "real" defines no type; the untyped register takes its first letter.
  corRegBase& real = e.Register(u"UR");
  EXPECT_EQ(real.GetValueType(), qvcom::VT_R8);
  EXPECT_EQ(real.GetReal(0), 2.5);
  // The addresses are compared, so the name must lead to the very register that the id gives and
  // not to an equal one.
  EXPECT_EQ(e.registers.FindByParameterName(u"Real by word").get(), &real);
  // "i" defines an integer register even without an initial value.
  EXPECT_EQ(e.Register(u"UI").GetValueType(), qvcom::VT_I4);
  EXPECT_EQ(e.registers.FindByParameterName(u"Counter").get(), &e.Register(u"UI"));
  // A string register skips the numeric checks and keeps its blanks, whereas the integer below is
  // read through them.
  EXPECT_EQ(e.Register(u"PS1").GetString(0), u" text with blanks ");
  EXPECT_EQ(e.Register(u"PI1").GetLong(), 42);
}

// ReadGroupValues only remembers a state marked as initial and sets it after the loop, when all
// labels are in place. That is why the last mark counts. A group without a mark never gets that
// call, so the spindle register stays in the state it had.
TEST(corOptfileParameters, GroupValuesAndInitialState) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ParametersFile(R"(<qvl:format>
    <qvl:group id="GG">
      <qvl:group-value state="A" init="true"> first</qvl:group-value>
      <qvl:group-value state="B" init="true">second</qvl:group-value>
      <qvl:group-value state="C" init="false">third</qvl:group-value>
    </qvl:group>
    <qvl:user-group id="SE">
      <qvl:group-value state="CW">M3</qvl:group-value>
    </qvl:user-group>
  </qvl:format>)")))
      << e.LastError();
  // The cast to a reference throws when the register is of another class, so a wrong register
  // fails the test here.
  auto& group = dynamic_cast<corRegEnum&>(e.Register(u"GG"));
  EXPECT_EQ(group.GetKind(), 4);
  EXPECT_EQ(group.GetText(), u"B");               // the later init wins
  EXPECT_EQ(group.Labels().at(u"A"), u" first");  // blanks kept
  EXPECT_EQ(group.Labels().at(u"C"), u"third");
  // A built-in label register keeps its state and gets the new output text.
  auto& spindle = dynamic_cast<corRegEnum&>(e.Register(u"SE"));
  EXPECT_EQ(spindle.GetText(), u"OFF");
  EXPECT_EQ(spindle.Labels().at(u"CW"), u"M3");
}

// ReadFormatParameters marks the register after its start value is assigned: 1 calls SetUpdated
// with 1 for both value sets, 2 calls it with 0 for both, and another value makes no call.
TEST(corOptfileParameters, OutputtedOnlyOneAndTwoCount) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ParametersFile(R"(<qvl:format>
    <qvl:param id="P1" type="r" outputted="1"><qvl:init-value>1</qvl:init-value></qvl:param>
    <qvl:param id="P2" type="r" outputted="2"><qvl:init-value>1</qvl:init-value></qvl:param>
    <qvl:param id="P3" type="r" outputted="0"><qvl:init-value>1</qvl:init-value></qvl:param>
    <qvl:param id="X" outputted="1"/>
  </qvl:format>)")))
      << e.LastError();
  EXPECT_EQ(e.Register(u"P1").IsUpdated(0), 1);
  EXPECT_EQ(e.Register(u"P2").IsUpdated(0), 0);
  // IsUpdated gives 0 for P2 and P3 alike; this shows that a 2 does not switch the output off.
  EXPECT_EQ(e.Register(u"P2").GetOutputEnabled(), 1);
  // "0" leaves the state of a fresh assignment: not output yet.
  EXPECT_EQ(e.Register(u"P3").IsUpdated(0), 0);
  // A coordinate register is declared output in both of its value sets.
  EXPECT_EQ(e.Register(u"X").IsUpdated(0), 1);
  EXPECT_EQ(e.Register(u"X").IsUpdated(1), 1);
}

// An axis or wp-axis attribute sends the element down a branch of its own, where the register is
// created as dynamic and real. That branch reads neither the name nor the type, so MB has no entry
// under its name and its "s" has no effect.
TEST(corOptfileParameters, AxisParametersJoinTheAxisLists) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ParametersFile(R"(<qvl:format mDecPlaces="3" mScale="1">
    <qvl:param id="MA" axis="A"/>
    <qvl:user-param id="MB" axis="B" wp-axis="W" name="ignored" type="s"><qvl:init-value>12.5</qvl:init-value></qvl:user-param>
    <qvl:param id="WA" wp-axis="A2"/>
  </qvl:format>)")))
      << e.LastError();
  auto& a = dynamic_cast<corRegDynamic&>(e.Register(u"MA"));
  // Without an init-value the reader assigns the text "0.0", so an axis register has a value from
  // the start.
  EXPECT_EQ(a.GetReal(0), 0.0);
  EXPECT_EQ(a.AxisName, u"A");
  auto& b = dynamic_cast<corRegDynamic&>(e.Register(u"MB"));
  EXPECT_EQ(b.GetReal(0), 12.5);  // a real register, whatever the type says
  EXPECT_EQ(b.AxisName, u"B");    // axis wins over wp-axis
  EXPECT_TRUE(e.registers.FindByParameterName(u"ignored").IsNull());
  auto& w = dynamic_cast<corRegDynamic&>(e.Register(u"WA"));
  EXPECT_EQ(w.AxisName, u"A2");
  // MB names both kinds of axis but joins one list only, the one for axis. The lists keep document
  // order.
  ASSERT_EQ(e.registers.AxisRegisters.size(), 2u);
  EXPECT_EQ(e.registers.AxisRegisters[0].get(), &a);
  EXPECT_EQ(e.registers.AxisRegisters[1].get(), &b);
  ASSERT_EQ(e.registers.WorkplaneAxisRegisters.size(), 1u);
  EXPECT_EQ(e.registers.WorkplaneAxisRegisters[0].get(), &w);
  EXPECT_EQ(a.GetDecimals(), 3);
}

// Elements are selected by namespace and local name, so the prefix does not matter there. KindOf
// then compares the full name, prefix included, and "k:user-param" falls through to the plain
// parameter kind.
TEST(corOptfileParameters, ElementsWithAnotherPrefixAreFoundButReadAsPlainParameters) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(ParametersFile(R"(<qvl:format xmlns:k="urn:Kerrow">
    <k:user-param id="KP" name="Named" type="s"><k:init-value>2</k:init-value></k:user-param>
  </qvl:format>)")))
      << e.LastError();
  // Read as a plain parameter: no name, no type of its own; "s" types the value.
  EXPECT_TRUE(e.registers.FindByParameterName(u"Named").IsNull());
  EXPECT_EQ(e.Register(u"KP").GetString(0), u"2");
}

// One parsed document serves both passes, so reading must leave it unchanged. Reset runs before
// each read, and the second pass must not find formats or definitions left by the first: the size
// stays 2 and X keeps index 1.
TEST(corOptfileParameters, ReadingTwiceGivesTheSameState) {
  OptfileEngine e;
  const qvxml::Document document = qvtest::OptionFileDocument(ParametersFile(R"(<qvl:format mDecPlaces="2" mScale="1">
    <qvl:user-param id="UP" name="Up" type="r"><qvl:init-value>1.25</qvl:init-value></qvl:user-param>
  </qvl:format>
  <qvl:format mDecPlaces="4" mScale="1"><qvl:param id="X"/></qvl:format>)"));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    e.Reset();
    ASSERT_TRUE(e.Read(document)) << e.LastError();
    EXPECT_EQ(e.formats.Size(), 2u);
    EXPECT_EQ(e.Register(u"UP").GetReal(0), 1.25);
    EXPECT_EQ(e.Register(u"X").GetFormatIndex(), 1);
    EXPECT_EQ(e.access, corOptfileReader::kNone);
  }
}

// The fragment goes inside the parameters section, and the number is the report that must end the
// read. Numbers written as plain digits belong to the register operations; those of the reader
// itself are named constants.
struct FailureCase {
  const char* name;
  const char* formats;
  int number;
};

// GoogleTest finds this through the type's namespace, so it must stay beside FailureCase. A
// failure then shows the case's name.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class corOptfileParametersFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(corOptfileParametersFailure, EndsTheReadWithItsNumber) {
  OptfileEngine e;
  e.ReadFailing(ParametersFile(GetParam().formats), GetParam().number);
}

// RequireFirstDefinition runs before a register is looked up, so QQ is reported as a repeated id
// and not as a group on a wrong register. For the start values, 2147483648 is one more than 32
// bits hold: it parses as a 64-bit number and the range check refuses it. NEW has no type letter,
// so it passes both numeric checks and fails in the register.
INSTANTIATE_TEST_SUITE_P(
    Cases, corOptfileParametersFailure,
    ::testing::Values(
        // The configuration gave the arc tolerance its value.
        FailureCase{"group_on_initialised_register", R"(<qvl:format>
          <qvl:group id="AT"><qvl:group-value state="A">a</qvl:group-value></qvl:group></qvl:format>)",
                    29},
        FailureCase{"group_on_parameter_of_the_file", R"(<qvl:format>
          <qvl:param id="QQ" type="s"><qvl:init-value>a</qvl:init-value></qvl:param>
          <qvl:group id="QQ"><qvl:group-value state="A">a</qvl:group-value></qvl:group></qvl:format>)",
                    corOptfileMessage::kDuplicateId},
        FailureCase{"initial_value_without_type", R"(<qvl:format>
          <qvl:param id="NEW"><qvl:init-value>1</qvl:init-value></qvl:param></qvl:format>)",
                    61},
        FailureCase{"user_parameter_redefines_builtin_type",
                    R"(<qvl:format><qvl:user-param id="S" name="Speed" type="r"/></qvl:format>)", 97},
        FailureCase{"user_parameter_defined_twice", R"(<qvl:format>
          <qvl:user-param id="U1" name="One" type="r"/><qvl:user-param id="U1" name="Two" type="i"/></qvl:format>)",
                    97},
        FailureCase{"register_in_two_formats", R"(<qvl:format/>
          <qvl:format><qvl:param id="X"/></qvl:format><qvl:format><qvl:param id="X"/></qvl:format>)",
                    corOptfileMessage::kDuplicateId},
        FailureCase{
            "group_on_coordinate_register",
            R"(<qvl:format><qvl:group id="X"><qvl:group-value state="A">a</qvl:group-value></qvl:group></qvl:format>)",
            corOptfileMessage::kGroupOnWrongRegister},
        FailureCase{"axis_on_coordinate_register", R"(<qvl:format><qvl:param id="Y" axis="Y"/></qvl:format>)",
                    corOptfileMessage::kAxisOnWrongRegister},
        FailureCase{"axis_on_plain_register", R"(<qvl:format><qvl:param id="U1" axis="A"/></qvl:format>)",
                    corOptfileMessage::kAxisOnWrongRegister},
        // A start value that its register cannot hold would start from 0.
        FailureCase{"integer_start_value_with_letters", R"(<qvl:format>
          <qvl:param id="P" type="i"><qvl:init-value>42abc</qvl:init-value></qvl:param></qvl:format>)",
                    corOptfileMessage::kBadStartValue},
        FailureCase{"integer_start_value_beyond_32_bits", R"(<qvl:format>
          <qvl:user-param id="U" name="U" type="i"><qvl:init-value>2147483648</qvl:init-value></qvl:user-param></qvl:format>)",
                    corOptfileMessage::kBadStartValue},
        FailureCase{"real_start_value_as_text", R"(<qvl:format>
          <qvl:user-param id="U" name="U" type="r"><qvl:init-value>five</qvl:init-value></qvl:user-param></qvl:format>)",
                    corOptfileMessage::kBadStartValue},
        FailureCase{"real_start_value_beyond_a_double", R"(<qvl:format>
          <qvl:param id="P" type="r"><qvl:init-value>1e400</qvl:init-value></qvl:param></qvl:format>)",
                    corOptfileMessage::kBadStartValue}),
    [](const auto& info) { return std::string(info.param.name); });

// The kind is checked before ReadGroupValues, whose static_cast to corRegEnum relies on it. The
// report comes from Fail and not FailElement, so it carries the id alone, without element or line.
TEST(corOptfileParameters, GroupOnWrongRegisterNamesItAndCastsNothing) {
  OptfileEngine e;
  const auto report = e.ReadFailing(
      ParametersFile(
          R"(<qvl:format><qvl:group id="F"><qvl:group-value state="A">a</qvl:group-value></qvl:group></qvl:format>)"),
      corOptfileMessage::kGroupOnWrongRegister);
  EXPECT_EQ(report.flagOrKind, 1);
  ASSERT_EQ(report.args.size(), 1u);
  EXPECT_EQ(report.args[0], u"F");
  // GetOrCreateRegister gives back a register that exists, whatever kind was asked for, so F is
  // still the rate register after the refused group.
  EXPECT_EQ(e.Register(u"F").GetKind(), corRegisterMap::kRate);
}

// With no format element the loop in ReadParameters does not run, so nothing replaces the default
// format.
TEST(corOptfileParameters, MissingSectionKeepsTheDefaults) {
  OptfileEngine e;
  ASSERT_TRUE(e.Read(qvtest::OptionFileText(qvtest::BaseConfiguration()))) << e.LastError();
  EXPECT_EQ(e.formats.Size(), 1u);
  EXPECT_EQ(e.formats.GetFormat(0).GetWidth(), 9);
}

}  // namespace
