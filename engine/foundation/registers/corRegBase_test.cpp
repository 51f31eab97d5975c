/*
 * Drives plain registers, and one label register, through assigning, reading, output and binding,
 * and compares the resulting state and the filed messages with exact expectations. Most tests
 * follow one cycle: a value is assigned, an output read makes it the last output, and a later
 * assignment is compared with that to decide whether the word is still up to date. The failure
 * tests trigger an error and check its number and arguments, and several then confirm that the
 * register kept its state. Registers report to the fixture's recording output, so a test that
 * counts warnings clears the messages between its parts.
 */
#include "engine/foundation/registers/corRegBase.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

// Registers take the addresses of both members. They are locals of the test bodies, so they are
// gone before the members are destroyed.
class RegisterTest : public ::testing::Test {
 protected:
  corSharedData shared;
  RecordingOutput output;
};

// A plain register P1 of the given type, assigned nothing yet.
#define TYPED(name, type)                    \
  corRegister name(u"P1", &shared, &output); \
  name.DefineType(type)

TEST(corRegBaseRound, HalvesGoAwayFromZero) {
  const struct {
    double value;
    int decimals;
    double rounded;
  } cases[] = {
      {1.25, 1, 1.3},   {-1.25, 1, -1.3},   {1.0049, 2, 1.0},  {2.5, 0, 3.0}, {-2.5, 0, -3.0},
      {55.0, -1, 60.0}, {-0.0004, 3, -0.0}, {1e300, 9, 1e300},  // too large to scale: unchanged, not infinite
  };
  for (const auto& c : cases) {
    EXPECT_EQ(corRegBase::Round(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
  }
}

// The up-to-date state compares rounded values: 10.004 and 10.001 both become 10.0 at two places,
// so the second needs no new word, while 10.2 does.
TEST_F(RegisterTest, RealAssignmentRoundsAndFollowsTheLastOutput) {
  TYPED(reg, corRegBase::kReal);
  reg.SetReal(10.004, 2, 0);
  EXPECT_EQ(reg.GetRealForOutput(0), 10.0);
  EXPECT_EQ(reg.IsUpdated(0), 1);

  // A different raw value that rounds to the output value: still on the machine.
  reg.SetReal(10.001, 2, 0);
  // With the rounded argument zero the read gives the raw double, which shows that the assignment
  // did take place although the word stayed up to date.
  EXPECT_EQ(reg.GetRealEx(2, 1, 0, 0, 0), 10.001);
  EXPECT_EQ(reg.IsUpdated(0), 1);

  reg.SetReal(10.2, 2, 0);
  EXPECT_EQ(reg.IsUpdated(0), 0);
  reg.SetReal(10.0, 2, 0);  // back to the last output
  EXPECT_EQ(reg.IsUpdated(0), 1);
}

// An assignment equal to the stored raw value is skipped as a whole, its decimals included.
// Rounded to one place the value could no longer be 4.05.
TEST_F(RegisterTest, AssigningTheRawValueAgainChangesNothing) {
  TYPED(reg, corRegBase::kReal);
  reg.SetReal(4.05, 2, 0);
  reg.SetReal(4.05, 1, 0);  // not rounded again to the new places
  EXPECT_EQ(reg.GetReal(0), 4.05);
}

TEST_F(RegisterTest, DeclaredNotOutputIsWrittenEvenWhenTheValueMatches) {
  TYPED(reg, corRegBase::kReal);
  reg.SetReal(3.0, 3, 0);
  // The result is not needed; the read makes 3.0 the last output, without which SetUpdated(0, 0)
  // would find nothing to change.
  reg.GetRealForOutput(0);
  EXPECT_EQ(reg.SetUpdated(0, 0), 1);
  reg.SetReal(5.0, 3, 0);
  reg.SetReal(3.0, 3, 0);  // the value last output, but no longer known to be on the machine
  // Two states decide here: the up-to-date flag is set again because 3.0 equals the last output,
  // but output-valid is still clear from SetUpdated(0, 0), and IsUpdated needs both.
  EXPECT_EQ(reg.IsUpdated(0), 0);
  EXPECT_EQ(reg.SetUpdated(1, 0), 0);  // up to date already: nothing changes but output-valid
  EXPECT_EQ(reg.IsUpdated(0), 1);
}

// The subtraction uses the last output from before the read: 7.5 - 5.0 gives 2.5. The same read
// then makes 7.5 the last output, so a further plain read gives 7.5 - 7.5 = 0.
TEST_F(RegisterTest, IncrementalRegisterOutputsTheStepFromItsLastOutput) {
  TYPED(reg, corRegBase::kReal);
  reg.SetFormat(1, u"X", u"", 1, 3);
  reg.SetPrevReal(5.0, 3);
  reg.SetReal(7.5, 3, 0);
  EXPECT_EQ(reg.GetRealForOutput(0), 2.5);
  EXPECT_EQ(reg.GetRealEx(2, 1, 0, 1, 1), 7.5);
  EXPECT_EQ(reg.GetReal(0), 0.0);
}

TEST_F(RegisterTest, IntegerAndTextAssignments) {
  TYPED(number, corRegBase::kInt);
  number.SetLong(7);
  EXPECT_EQ(number.GetLongForOutput(), 7);
  number.SetLong(8);
  EXPECT_EQ(number.IsUpdated(0), 0);
  EXPECT_EQ(number.GetPrevLong(), 7);
  // The fourth argument directs the value to the last output. 8.4 is stored there as 8, which
  // equals the current value, so the register counts as up to date without an output read.
  number.SetRealEx(8.4, 0, 0, 1, 0, 0, 0);  // last output rounded to an integer
  EXPECT_EQ(number.GetPrevLong(), 8);
  EXPECT_EQ(number.IsUpdated(0), 1);
  number.SetRealEx(1e12, 0, 0, 1, 0, 0, 0);  // out of range: the nearest limit
  EXPECT_EQ(number.GetPrevLong(), 2147483647);

  corRegister text(u"S1", &shared, &output);
  text.DefineType(corRegBase::kString);
  text.SetString(u"abc");
  EXPECT_EQ(text.GetStringForOutput(), u"abc");
  EXPECT_EQ(text.GetPrevString(), u"abc");
  text.SetString(u"ABC");  // ordinal comparison
  EXPECT_EQ(text.IsUpdated(0), 0);
}

// Wrong reads raise 69 and wrong assignments 70, with the arguments id, own type and requested
// type. The raw reference is the exception: it reports "not double" instead of the register's type
// name. Type code 0 leaves the register untyped, hence "unknown".
TEST_F(RegisterTest, TypeMismatchesNameIdTypeAndRequest) {
  const struct {
    int type;
    int number;
    std::vector<std::u16string> args;
    std::function<void(corRegister&)> action;
  } cases[] = {
      {corRegBase::kReal, 69, {u"P1", u"real", u"int"}, [](corRegister& r) { r.GetLong(); }},
      {corRegBase::kReal, 69, {u"P1", u"real", u"string"}, [](corRegister& r) { r.GetString(1); }},
      {corRegBase::kInt, 69, {u"P1", u"int", u"real"}, [](corRegister& r) { r.GetReal(0); }},
      {corRegBase::kInt, 69, {u"P1", u"not double", u"double"}, [](corRegister& r) { r.GetRawRealRef(0); }},
      {corRegBase::kString, 70, {u"P1", u"string", u"real"}, [](corRegister& r) { r.SetReal(1, 3, 0); }},
      {corRegBase::kReal, 70, {u"P1", u"real", u"int"}, [](corRegister& r) { r.SetLong(1); }},
      {corRegBase::kInt, 70, {u"P1", u"int", u"string"}, [](corRegister& r) { r.SetString(u"x"); }},
      {0, 70, {u"P1", u"unknown", u"real"}, [](corRegister& r) { r.SetReal(1, 3, 0); }},
  };
  for (const auto& c : cases) {
    // Each case gets a new register, so no case depends on what an earlier failure left behind.
    TYPED(reg, c.type);
    const auto report = ExpectRaised(output, c.number, [&] { c.action(reg); });
    EXPECT_EQ(report.args, c.args);
    EXPECT_EQ(report.flagOrKind, 0);  // filed without the error flag
  }
}

TEST_F(RegisterTest, ReadingBeforeAssignmentWarns) {
  TYPED(typed, corRegBase::kReal);
  typed.GetReal(0);
  // The first read moved the state from defined to assigned, so this one adds no second warning.
  typed.GetReal(0);
  ASSERT_EQ(output.MessageNumbers(), std::vector<int>{8});
  EXPECT_EQ(output.messages[0].flagOrKind, utlInfoOutput::kWarningKind);
  EXPECT_EQ(output.messages[0].args, std::vector<std::u16string>{u"P1"});

  // An untyped register warns at every read, then cannot give the type.
  output.messages.clear();
  // Only the defined state advances on a warning. This register was never typed and stays in the
  // created state, so both reads warn before they fail.
  corRegister untyped(u"Q", &shared, &output);
  ExpectRaised(output, 69, [&] { untyped.GetReal(0); });
  ExpectRaised(output, 69, [&] { untyped.GetLong(); });
  EXPECT_EQ(output.MessageNumbers(), (std::vector<int>{8, 8}));

  // GetString warns only when asked to.
  output.messages.clear();
  TYPED(text, corRegBase::kString);
  // The silent read must also leave the state alone, or the read with 1 below would have nothing
  // to warn about.
  text.GetString(0);
  EXPECT_TRUE(output.messages.empty());
  text.GetString(1);
  EXPECT_EQ(output.MessageNumbers(), std::vector<int>{8});
}

// Format index 0 does not count as bound, so index 3 may replace it; after that every further
// binding is error 73 and the earlier one stays. Binding also clears the no-output flag set
// beforehand.
TEST_F(RegisterTest, FormatBindsOnce) {
  TYPED(reg, corRegBase::kReal);
  EXPECT_EQ(reg.GetInitState(), corRegBase::kDefined);
  reg.SetNoOutput(1);
  reg.SetFormat(0, u"A", u"", 0, 4);  // the default format can be bound again
  reg.SetFormat(3, u"X", u";", 1, 2);
  EXPECT_EQ(reg.GetFormatIndex(), 3);
  EXPECT_EQ(reg.GetPrefix(), u"X");
  EXPECT_EQ(reg.GetPostfix(), u";");
  EXPECT_EQ(reg.GetValueMode(), 2);
  EXPECT_EQ(reg.GetDecimals(), 2);
  EXPECT_EQ(reg.GetFormatState(), 2);
  EXPECT_EQ(reg.GetNoOutput(), 0);
  const auto report = ExpectRaised(output, 73, [&] { reg.SetFormat(4, u"Y", u"", 0, 3); });
  EXPECT_EQ(report.args, std::vector<std::u16string>{u"P1"});
  EXPECT_EQ(reg.GetFormatIndex(), 3);

  // Binding alone takes an untyped register from created to defined; DefineType is not needed for
  // that.
  corRegister fresh(u"F1", &shared, &output);
  fresh.SetFormat(2, u"", u"", 0, 3);
  EXPECT_EQ(fresh.GetInitState(), corRegBase::kDefined);
}

TEST_F(RegisterTest, TypeIsDefinedOnce) {
  TYPED(reg, corRegBase::kInt);
  EXPECT_EQ(reg.GetTypeName(), u"int");
  ExpectRaised(output, 97, [&] { reg.DefineType(corRegBase::kReal); });
  EXPECT_EQ(reg.GetTypeName(), u"int");

  corRegister other(u"O", &shared, &output);
  other.DefineType(4);  // no value type: stays untyped but counts as defined
  EXPECT_EQ(other.GetTypeName(), u"unknown");
  EXPECT_EQ(other.GetInitState(), corRegBase::kDefined);
  EXPECT_TRUE(other.GetAsVariant(1).IsEmpty());
}

// Runs under a locale with a decimal comma, where a locale-dependent conversion could stop at the
// point and read 12.5 as 12, or write 1.5 as 1,5.
TEST_F(RegisterTest, VariantsConvertInTheCLocale) {
  qvtest::CommaLocale comma;
  QV_REQUIRE_COMMA_LOCALE(comma);
  TYPED(real, corRegBase::kReal);
  real.SetFromVariant(qvcom::Variant(u"12.5"), 3);
  EXPECT_EQ(real.GetReal(0), 12.5);
  real.SetFromVariant(qvcom::Variant(2.0004), 3);
  // The argument chooses between the value rounded to the three places given at assignment, 2.0,
  // and the raw 2.0004.
  EXPECT_EQ(real.GetAsVariant(1), qvcom::Variant(2.0));
  EXPECT_EQ(real.GetAsVariant(0), qvcom::Variant(2.0004));

  TYPED(text, corRegBase::kString);
  text.SetFromVariant(qvcom::Variant(1.5), 3);
  EXPECT_EQ(text.GetString(1), u"1.5");
  EXPECT_EQ(text.GetPrevAsVariant(1), qvcom::Variant(u""));

  real.SetFromText(u"2.25", u'r');
  EXPECT_EQ(real.GetReal(0), 2.25);
}

TEST_F(RegisterTest, VariantsOfUnknownTypeFail) {
  corRegister untyped(u"Q", &shared, &output);
  auto report = ExpectRaised(output, 59, [&] { untyped.SetFromVariant(qvcom::Variant(std::int64_t{5}), 3); });
  // The arguments are the type of the VARIANT, the type of the register, the operation and the id;
  // a 64-bit integer has no type name here, so the first two are both "unknown".
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"unknown", u"unknown", u"SetParam", u"Q"}));

  // A text that is no number for a real register.
  TYPED(real, corRegBase::kReal);
  report = ExpectRaised(output, 59, [&] { real.SetFromVariant(qvcom::Variant(u"abc"), 3); });
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"string", u"real", u"SetParam", u"P1"}));

  // An untyped plain register takes the VARIANT's type but has no value to assign it to.
  ExpectRaised(output, 70, [&] { untyped.SetFromVariant(qvcom::Variant(1.5), 3); });

  // A label register takes the text.
  corRegEnum label(u"MM", &shared, &output);
  // The label must exist before the text can select it. Reading gives back the label LIN, not the
  // G1 stored with it.
  label.SetLabelValue(u"LIN", u"G1");
  label.SetFromVariant(qvcom::Variant(u"LIN"), 3);
  EXPECT_EQ(label.GetString(1), u"LIN");
}

TEST_F(RegisterTest, OptionFileTexts) {
  TYPED(number, corRegBase::kInt);
  number.SetFromText(u" 42abc", u's');  // the register's type decides, then the leading integer
  EXPECT_EQ(number.GetLong(), 42);
  // Text beyond the 32-bit range is held at the limit instead of wrapping round.
  number.SetFromTypedText(u"99999999999");
  EXPECT_EQ(number.GetLong(), 2147483647);

  corRegister untyped(u"Q", &shared, &output);
  untyped.SetFromTypedText(u"1");  // nothing for an untyped register
  EXPECT_EQ(untyped.GetTypeName(), u"unknown");
  // A letter outside 's', 'i' and 'r' is error 61. The known letter 'i' below gets past that
  // check, but a plain untyped register still refuses the value with error 70.
  const auto report = ExpectRaised(output, 61, [&] { untyped.SetFromText(u"1", u'x'); });
  EXPECT_EQ(report.args, std::vector<std::u16string>{u"Q"});
  ExpectRaised(output, 70, [&] { untyped.SetFromText(u"1", u'i'); });
}

// Value and last output each keep a rounded and a raw form. The output read stores 1.23 and
// 1.23456 as the last output, and the second assignment leaves both untouched.
TEST_F(RegisterTest, RealReadsOfValueAndLastOutput) {
  TYPED(reg, corRegBase::kReal);
  reg.SetReal(1.23456, 2, 0);
  reg.GetRealForOutput(0);
  reg.SetReal(2.34567, 2, 0);
  const struct {
    int previous, rounded;
    double expected;
  } cases[] = {{0, 1, 2.35}, {0, 0, 2.34567}, {1, 1, 1.23}, {1, 0, 1.23456}};
  for (const auto& c : cases) EXPECT_EQ(reg.GetRealEx(1, 1, 0, c.previous, c.rounded), c.expected);
  EXPECT_EQ(*reg.GetRawRealRef(0), 2.34567);

  // Rounding starts from the raw 2.34567 and gives 2.3457; starting from the rounded 2.35 would
  // have lost the further places.
  reg.SetDecimals(4);  // the raw value is rounded again, the flags stay
  EXPECT_EQ(reg.GetReal(0), 2.3457);
  EXPECT_EQ(reg.IsUpdated(0), 0);
  EXPECT_EQ(reg.SetRealEx(9.87, 1, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(reg.GetReal(0), 9.9);
}

}  // namespace
