/*
 * Exercises setting and reading registers by id, block responses and the script's own errors and
 * warnings. Tests add the registers and blocks they need to a ServiceEngine, call the service and
 * look at the value read back, the error number or the register map. An error that the services
 * file with isError 1 comes back from Raised as a negative number (49 as -49), one filed with 0 as
 * it is (90). Several tests depend on what a call leaves behind, such as the updated mark or a
 * newly made register.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/processing/services/testing/ServiceEngine.h"

namespace {

using qvcom::Variant;
using qvtest::ServiceEngine;

// These methods share ExistingRegister, which searches the map without inserting, so a mistyped id
// stays an error on each later call too. PromptParam is covered by calling that lookup directly
// with its name.
TEST(corEngineServices, MethodsThatNeedAnExistingRegisterRefuseAnUnknownIdAndCreateNone) {
  const struct {
    const char16_t* method;
    std::function<void(corEngineServices&)> call;
  } cases[] = {
      {u"SetParam()", [](corEngineServices& s) { s.SetParam(u"QQ", Variant(5), 0); }},
      {u"GetParam()", [](corEngineServices& s) { s.GetParam(u"QQ", 0); }},
      {u"GetParamPrevValue()", [](corEngineServices& s) { s.GetParamPrevValue(u"QQ", 0); }},
      {u"PromptParam()", [](corEngineServices& s) { s.ExistingRegister(u"QQ", u"PromptParam()"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.method).ToUtf8());
    ServiceEngine e;
    EXPECT_EQ(e.Raised([&] { c.call(e.services); }), 90);
    EXPECT_EQ(e.LastMsgText(),
              u"Error!\nFunction '" + utlBstring(c.method) + u"' refers to parameter '%pr(QQ)%' which does not exist.");
    // Counting does not insert, so the check itself cannot create the register it looks for.
    EXPECT_EQ(e.RegisterMap->Registers().count(u"QQ"), 0u);
  }
}

// The register's format has 3 metric and 4 inch decimals. Units 0 and 2 both use the metric count,
// so 1.23456 reads as 1.235, while units 1 gives 1.2346.
TEST(corEngineServices, SetParamTakesTheDecimalsOfTheRegistersFormatForTheOutputUnits) {
  const struct {
    int units;
    double rounded;
  } cases[] = {{0, 1.235}, {1, 1.2346}, {2, 1.235}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    ServiceEngine e;
    e.FormattedRegister(u"XX", corRegBase::kReal, 3, 4);
    // Set before SetParam, because that call picks the decimals from the format and hands them to
    // the register along with the value.
    e.SharedData.Units = static_cast<corLinearUnits>(c.units);
    e.services.SetParam(u"XX", Variant(1.23456), 0);
    EXPECT_DOUBLE_EQ(e.services.GetParam(u"XX", 1).DoubleValue(), c.rounded);
    // Rounding is applied on reading only when asked for; the register still holds every digit it
    // was given.
    EXPECT_DOUBLE_EQ(e.services.GetParam(u"XX", 0).DoubleValue(), 1.23456);
  }
}

TEST(corEngineServices, SetParamRoundTripsEachTypeAndSetsTheUpdatedMarkByItsMode) {
  ServiceEngine e;
  e.FormattedRegister(u"udp_s", corRegBase::kString, 3, 4);
  e.FormattedRegister(u"udp_n", corRegBase::kInt, 0, 0);
  ASSERT_EQ(e.Raised([&] { e.services.SetParam(u"udp_s", Variant(u"abc"), 0); }), 0) << e.LastMsgText().ToUtf8();
  // A text that reads as a whole number is converted for an integer register, so the script may
  // pass "42" as well as 42.
  ASSERT_EQ(e.Raised([&] { e.services.SetParam(u"udp_n", Variant(u"42"), 0); }), 0) << e.LastMsgText().ToUtf8();
  EXPECT_EQ(e.services.GetParam(u"udp_s", 0).ToBstr(), qvcom::Bstr(u"abc"));
  EXPECT_EQ(e.services.GetParam(u"udp_n", 0).IntegerValue(), 42);

  // Mode 1 sets the mark, and mode 2 then has to clear it. The order matters: with mode 2 first, a
  // 0 could just mean that nothing had set the mark. Mode 0, used above, does not touch it.
  e.services.SetParam(u"udp_n", Variant(7), 1);
  EXPECT_EQ(e.services.IsUpdated(u"udp_n"), 1);
  e.services.SetParam(u"udp_n", Variant(8), 2);
  EXPECT_EQ(e.services.IsUpdated(u"udp_n"), 0);
  e.services.SetUpdatedProperty(u"udp_n", 1);
  EXPECT_EQ(e.services.IsUpdated(u"udp_n"), 1);
  EXPECT_FALSE(e.IsReported());
}

TEST(corEngineServices, AValueOfTheWrongTypeIsRefused) {
  ServiceEngine e;
  e.FormattedRegister(u"udp_n", corRegBase::kInt, 0, 0);
  EXPECT_EQ(e.Raised([&] { e.services.SetParam(u"udp_n", Variant(u"four"), 0); }), 59);
}

// Values a script gives by mistake are refused, not turned into an output:
// no value (a misspelt property) had become 0, an infinity was clamped,
// 2.7 became tool 3, 1e300 a word of 301 digits. The register keeps its value.
TEST(corEngineServices, SetParamRefusesNoValueNonFiniteNumbersFractionsForWholeNumbersAndHugeNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  // The text is compared only when an error is expected, so accepted rows leave it null. The limit
  // for large numbers can be followed with 3 decimals: 999999999999 has 12 digits, 15 with its
  // decimals, which a double can carry, while 1e12 needs 16 and is refused. The finite and size
  // checks concern numeric registers, so a text register accepts both Infinity and 1e300. The text
  // "1e300" is converted first and then meets the same limit as the number.
  const struct {
    const char* name;
    const char16_t* id;
    Variant value;
    int number;  // 0: taken
    const char16_t* text;
  } cases[] = {
      {"undefined to a real", u"XX", Variant(), 59,
       u"Type conversion from 'unknown' type to 'real' type has failed in SetParam for %pr(XX)%"},
      {"undefined to a text", u"udp_s", Variant(), 59,
       u"Type conversion from 'unknown' type to 'string' type has failed in SetParam for %pr(udp_s)%"},
      {"null to a real", u"XX", Variant::Null(), 59,
       u"Type conversion from 'unknown' type to 'real' type has failed in SetParam for %pr(XX)%"},
      {"Infinity to a real", u"XX", Variant(inf), 418, u"Parameter XX is not a finite number: Infinity"},
      {"-Infinity to an integer", u"udp_n", Variant(-inf), 418, u"Parameter udp_n is not a finite number: -Infinity"},
      {"NaN to a real", u"XX", Variant(std::nan("")), 418, u"Parameter XX is not a finite number: NaN"},
      {"a text of Infinity to a real", u"XX", Variant(u"Infinity"), 59,
       u"Type conversion from 'string' type to 'real' type has failed in SetParam for %pr(XX)%"},
      {"2.7 to an integer", u"udp_n", Variant(2.7), 59,
       u"Type conversion from 'real' type to 'int' type has failed in SetParam for %pr(udp_n)%"},
      {"a text of 2.5 to an integer", u"udp_n", Variant(u"2.5"), 59,
       u"Type conversion from 'string' type to 'int' type has failed in SetParam for %pr(udp_n)%"},
      {"a whole number arithmetic left a little off", u"udp_n", Variant(0.1 * 30), 0, nullptr},
      {"3.0 to an integer", u"udp_n", Variant(3.0), 0, nullptr},
      {"Infinity to a text", u"udp_s", Variant(inf), 0, nullptr},
      {"2.7 to a real", u"XX", Variant(2.7), 0, nullptr},
      {"1e300 to a real", u"XX", Variant(1e300), 162,
       u"Parameter %pr(XX)% cannot take 1e+300: a number that large cannot be written exactly with 3 decimals"},
      {"-1e12 to a real of 3 decimals", u"XX", Variant(-1e12), 162,
       u"Parameter %pr(XX)% cannot take -1e+12: a number that large cannot be written exactly with 3 decimals"},
      {"a text of 1e300 to a real", u"XX", Variant(u"1e300"), 162,
       u"Parameter %pr(XX)% cannot take 1e+300: a number that large cannot be written exactly with 3 decimals"},
      {"the largest that 3 decimals write exactly", u"XX", Variant(999999999999.0), 0, nullptr},
      {"1e300 to a text", u"udp_s", Variant(1e300), 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each row keeps an earlier refusal or stored value from influencing the next
    // one.
    ServiceEngine e;
    e.FormattedRegister(u"XX", corRegBase::kReal, 3, 4);
    e.FormattedRegister(u"udp_s", corRegBase::kString, 3, 4);
    e.FormattedRegister(u"udp_n", corRegBase::kInt, 0, 0);
    // 5 suits all three register types, so each row starts from a known value that a refused call
    // could spoil.
    e.services.SetParam(c.id, Variant(std::int32_t(5)), 0);
    const Variant before = e.services.GetParam(c.id, 0);
    EXPECT_EQ(e.Raised([&] { e.services.SetParam(c.id, c.value, 0); }), c.number) << e.LastMsgText().ToUtf8();
    if (c.number == 0) continue;
    EXPECT_EQ(e.LastMsgText(), u"Error!\n" + utlBstring(c.text));
    // The checks run before anything is stored, so a refusal must leave the earlier value in
    // place.
    EXPECT_EQ(e.services.GetParam(c.id, 0), before);
  }
}

// Unlike GetParam, this goes through RegisterMadeIfNeeded: an unknown id is no error, reads as 0
// and stays in the map afterwards.
TEST(corEngineServices, GetCoordinateOfAnUnknownIdCreatesAnUntypedRegister) {
  ServiceEngine e;
  EXPECT_EQ(e.services.GetCoordinate(u"QZ"), 0.0);
  EXPECT_EQ(e.RegisterMap->Registers().count(u"QZ"), 1u);
}

TEST(corEngineServices, BlockResponsesNeedTheProcessingStateAndADefinedCommand) {
  ServiceEngine e;
  // The state is checked before the name is looked up, so outside processing the answer is error
  // 49 whatever block is asked for.
  EXPECT_EQ(e.Raised([&] { e.services.BlockResponse(u"PS", 1, false); }), -49);
  EXPECT_EQ(e.LastMsgText(), u"Error!\nCannot use the Core for processing when it is open for modification");

  e.Clear();
  // The last argument also selects the method name in the message, here AdvancedResponse() because
  // it is true.
  EXPECT_EQ(e.Raised([&] { e.services.BlockResponse(u"Q9", 2, true); }), 91);
  EXPECT_EQ(e.LastMsgText(),
            u"Error!\nFunction 'AdvancedResponse()' refers to command '%br(Q9)%' which does not exist.");

  e.TextBlock(u"G1", u"G01");
  // For a block holding nothing but fixed text, the plain and the advanced response come out the
  // same.
  EXPECT_EQ(e.services.BlockResponse(u"G1", 2, false), u"G01");
  EXPECT_EQ(e.services.BlockResponse(u"G1", 2, true), u"G01");
}

TEST(corEngineServices, AnEmptyBlockNameAnswersWithTheExecutingBlock) {
  ServiceEngine e;
  e.TextBlock(u"G1", u"G01");
  // An empty name skips the check for a defined command and is passed on as it is, so there must
  // be a command under way to supply the text.
  e.PushCommand(u"G1", 1);
  EXPECT_EQ(e.services.BlockResponse(u"", 2, false), u"G01");
  EXPECT_FALSE(e.IsReported());
}

TEST(corEngineServices, UserErrorsAndWarningsGoThroughTheirRegisters) {
  ServiceEngine e;
  // Shifts bind tighter than the bitwise or, so the expected number is the category moved up 11
  // bits with the message number in the bits below.
  EXPECT_EQ(e.Raised([&] { e.services.UserError(u"no coolant"); }), utlInfoOutput::kUserError << 11 | 199);
  EXPECT_EQ(e.LastMsgText(), u"User error!\nno coolant");

  e.Clear();
  // Called without Raised, since a warning must return normally. It leaves no reported error
  // behind, and its text arrives in the message list instead.
  e.services.UserWarning(u"check tool");
  EXPECT_FALSE(e.IsReported());
  ASSERT_EQ(e.messages.size(), 1u);
  EXPECT_EQ(e.messages[0].first, utlInfoOutput::kUserWarning << 11 | 7);
  EXPECT_NE(e.messages[0].second.find(u"check tool"), std::u16string::npos);
}

}  // namespace
