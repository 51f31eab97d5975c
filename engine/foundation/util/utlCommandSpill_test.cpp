// The spill store: commands come back whole and in order, whatever their
// texts and numbers, over many commands and reads; its file leaves nothing
// behind; a store that cannot make its file keeps what it takes in memory.
#include "engine/foundation/util/utlCommandSpill.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

utlCommandParams Params(std::initializer_list<std::pair<const char16_t*, std::u16string>> pairs) {
  utlCommandParams params;
  for (const auto& [name, value] : pairs) params.emplace_back(utlBstring(name), utlBstring(value));
  return params;
}

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Reads every command back as "NAME a=1 b=#<bits of a real>|...".
std::u16string ReadAll(utlCommandSpill& spill) {
  std::u16string trace;
  utlSpilledCommand command;
  while (spill.Next(command)) {
    trace += spill.NameOf(command.name);
    for (std::size_t i = 0; i < command.count; ++i) {
      const utlSpilledParam& param = command.params[i];
      trace += u" " + spill.NameOf(param.name) + u"=";
      if (param.isReal) trace += u"#" + utlBstring::FromUtf8(std::to_string(Bits(param.real)));
      else
        trace += param.text;
    }
    trace += u"|";
  }
  return trace;
}

class CommandSpillTest : public ::testing::Test {
 protected:
  // The store's file goes to a folder of the test's own.
  CommandSpillTest() { environment_.Set("TMPDIR", folder_.Path().c_str()); }
  qvtest::TempFolder folder_;
  qvtest::EnvironmentGuard environment_;
};

TEST_F(CommandSpillTest, EveryKindOfTextAndNumberComesBackAsItWas) {
  const std::u16string wide = u"\u00e9t\u00e9 \u6f22\U0001F600";
  const struct {
    const char16_t* what;
    std::u16string text;
  } texts[] = {
      {u"a real", u"-12.345000000000000639"},
      {u"an exponent", u"1.0000000000000000209e-05"},
      {u"an odd number of characters", u"125"},
      {u"an empty text", u""},
      {u"letters", u"ROUGH 'PASS' <1>"},
      {u"Latin-1", u"caf\u00e9 \u00ff"},
      {u"beyond Latin-1 and outside the BMP", wide},
      {u"a long text", std::u16string(70000, u'7')},
  };
  const double reals[] = {0.0,
                          -0.0,
                          1.5,
                          -1e-300,
                          DBL_TRUE_MIN,
                          DBL_MAX,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::quiet_NaN(),
                          0.1 + 0.2};
  utlCommandSpill spill;
  for (const auto& c : texts) spill.Append(u"LM", Params({{u"X", c.text}}), 1);
  for (const double real : reals) {
    spill.BeginCommand(u"GT");
    spill.AddReal(u"X", real);
    spill.EndCommand();
  }
  utlSpilledCommand command;
  for (const auto& c : texts) {
    ASSERT_TRUE(spill.Next(command)) << utlBstring(c.what).ToUtf8();
    ASSERT_EQ(command.count, 1u);
    EXPECT_FALSE(command.params[0].isReal);
    EXPECT_EQ(command.params[0].text, c.text) << utlBstring(c.what).ToUtf8();
  }
  for (const double real : reals) {
    ASSERT_TRUE(spill.Next(command)) << real;
    ASSERT_EQ(command.count, 1u);
    EXPECT_TRUE(command.params[0].isReal);
    EXPECT_EQ(Bits(command.params[0].real), Bits(real));
  }
  EXPECT_FALSE(spill.Next(command));
  EXPECT_FALSE(spill.ReadFailed());
}

TEST_F(CommandSpillTest, CommandsComeBackInOrderWithTheirOwnParameters) {
  utlCommandSpill spill;
  std::u16string expected;
  for (int i = 0; i < 60000; ++i) {
    // Names beyond the first few dozen need more than one byte to refer to.
    const utlBstring name = u"P" + utlBstring::FromInt(i % 300);
    const utlBstring value = utlBstring::FromInt(i);
    if (i % 3) {
      // Only the first parameter counts: the second is the list's leftover.
      spill.Append(u"LM", Params({{name.c_str(), value}, {u"Q", u"stale"}}), 1);
      expected += u"LM " + name + u"=" + value + u"|";
    } else {
      // Piece by piece: the next command ends the open one.
      spill.BeginCommand(u"GOTO");
      spill.AddReal(name, i * 0.5);
      spill.AddText(u"MODE", u"LIN");
      expected += u"GOTO " + name + u"=#" + utlBstring::FromUtf8(std::to_string(Bits(i * 0.5))) + u" MODE=LIN|";
    }
  }
  EXPECT_EQ(spill.Count(), 60000u);
  EXPECT_EQ(ReadAll(spill), expected);  // the last command, still open, ends before it is read
  EXPECT_TRUE(spill.IsEmpty());

  // Read to its end, the store starts afresh, its names numbered anew.
  spill.Append(u"PE", Params({{u"Z", u"1"}}), 1);
  EXPECT_EQ(ReadAll(spill), u"PE Z=1|");
  EXPECT_EQ(spill.NamesRead(), 2u);
}

TEST_F(CommandSpillTest, AParameterWithNoCommandOpenIsDropped) {
  utlCommandSpill spill;
  spill.AddReal(u"X", 1);
  spill.BeginCommand(u"MS");
  spill.EndCommand();
  spill.AddText(u"Y", u"2");
  spill.EndCommand();
  EXPECT_EQ(ReadAll(spill), u"MS|");
}

TEST_F(CommandSpillTest, ClearForgetsEverythingAndTheStoreGoesOn) {
  utlCommandSpill spill;
  spill.Append(u"PS", Params({{u"A", u"1"}}), 1);
  spill.BeginCommand(u"LM");
  spill.Clear();
  EXPECT_TRUE(spill.IsEmpty());
  EXPECT_FALSE(spill.IsCommandOpen());
  spill.Append(u"TP", Params({{u"B", u"2"}}), 1);
  EXPECT_EQ(ReadAll(spill), u"TP B=2|");
}

TEST_F(CommandSpillTest, ItsFileHasNoNameInTheTemporaryFolder) {
  utlCommandSpill spill;
  for (int i = 0; i < 50000; ++i) spill.Append(u"LM", Params({{u"X", u"12.5"}}), 1);
  utlSpilledCommand command;
  ASSERT_TRUE(spill.Next(command));
  EXPECT_FALSE(spill.InMemory());
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST(CommandSpill, WithoutATemporaryFolderItKeepsTheCommandsInMemory) {
  qvtest::EnvironmentGuard environment;
  environment.Set("TMPDIR", "/nonexistent-folder-of-the-test");
  utlCommandSpill spill;
  std::u16string expected;
  for (int i = 0; i < 20000; ++i) {
    const utlBstring value = utlBstring::FromInt(i);
    spill.Append(u"LM", Params({{u"X", value}}), 1);
    expected += u"LM X=" + value + u"|";
  }
  EXPECT_EQ(ReadAll(spill), expected);
  EXPECT_TRUE(spill.InMemory());
  EXPECT_FALSE(spill.ReadFailed());
}

}  // namespace
