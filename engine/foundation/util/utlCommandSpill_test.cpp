// The spill store: commands come back whole and in order, whatever their
// texts, over many batches and reads; its file leaves nothing behind; a
// store that cannot make its file takes nothing.
#include "engine/foundation/util/utlCommandSpill.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

utlCommandParams Params(std::initializer_list<std::pair<const char16_t*, std::u16string>> pairs) {
  utlCommandParams params;
  for (const auto& [name, value] : pairs) params.emplace_back(utlBstring(name), utlBstring(value));
  return params;
}

// Reads every command back as "NAME a=1 b=2|...".
std::u16string ReadAll(utlCommandSpill& spill) {
  std::u16string trace;
  utlStoredCommand command;
  std::size_t count = 0;
  while (spill.Next(command, count)) {
    trace += command.name;
    for (std::size_t i = 0; i < count; ++i) trace += u" " + command.params[i].first + u"=" + command.params[i].second;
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

TEST_F(CommandSpillTest, EveryKindOfTextComesBackAsItWas) {
  const std::u16string wide = u"\u00e9t\u00e9 \u6f22\U0001F600";
  const struct {
    const char16_t* what;
    std::u16string text;
  } cases[] = {
      {u"a real", u"-12.345000000000000639"},
      {u"an exponent", u"1.0000000000000000209e-05"},
      {u"an odd number of characters", u"125"},
      {u"an empty text", u""},
      {u"letters", u"ROUGH 'PASS' <1>"},
      {u"Latin-1", u"caf\u00e9 \u00ff"},
      {u"beyond Latin-1 and outside the BMP", wide},
      {u"a long text", std::u16string(70000, u'7')},
  };
  utlCommandSpill spill;
  for (const auto& c : cases) spill.Append(u"LM", Params({{u"X", c.text}}), 1);
  ASSERT_TRUE(spill.Commit());
  utlStoredCommand command;
  std::size_t count = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(spill.Next(command, count)) << utlBstring(c.what).ToUtf8();
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(command.params[0].second, c.text) << utlBstring(c.what).ToUtf8();
  }
  EXPECT_FALSE(spill.Next(command, count));
  EXPECT_FALSE(spill.ReadFailed());
}

TEST_F(CommandSpillTest, CommandsComeBackInOrderOverBatchesWithTheirOwnParameters) {
  utlCommandSpill spill;
  std::u16string expected;
  for (int batch = 0; batch < 3; ++batch) {
    for (int i = 0; i < 20000; ++i) {
      // Names beyond the first 127 need more than one byte to refer to.
      const utlBstring name = u"P" + utlBstring::FromInt(i % 300);
      const utlBstring value = utlBstring::FromInt(batch * 100000 + i);
      // Only the first parameter counts: the second is the list's leftover.
      spill.Append(u"LM", Params({{name.c_str(), value}, {u"Q", u"stale"}}), 1);
      expected += u"LM " + name + u"=" + value + u"|";
    }
    ASSERT_TRUE(spill.Commit());
  }
  EXPECT_EQ(spill.Count(), 60000u);
  EXPECT_EQ(ReadAll(spill), expected);
  EXPECT_TRUE(spill.IsEmpty());

  // Read to its end, the store starts afresh.
  spill.Append(u"PE", {}, 0);
  ASSERT_TRUE(spill.Commit());
  EXPECT_EQ(ReadAll(spill), u"PE|");
}

TEST_F(CommandSpillTest, ClearForgetsEverythingAndTheStoreGoesOn) {
  utlCommandSpill spill;
  spill.Append(u"PS", Params({{u"A", u"1"}}), 1);
  ASSERT_TRUE(spill.Commit());
  spill.Clear();
  EXPECT_TRUE(spill.IsEmpty());
  spill.Append(u"TP", Params({{u"B", u"2"}}), 1);
  ASSERT_TRUE(spill.Commit());
  EXPECT_EQ(ReadAll(spill), u"TP B=2|");
}

TEST_F(CommandSpillTest, ItsFileHasNoNameInTheTemporaryFolder) {
  utlCommandSpill spill;
  for (int i = 0; i < 50000; ++i) spill.Append(u"LM", Params({{u"X", u"12.5"}}), 1);
  ASSERT_TRUE(spill.Commit());
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST(CommandSpill, WithoutATemporaryFolderItTakesNothing) {
  qvtest::EnvironmentGuard environment;
  environment.Set("TMPDIR", "/nonexistent-folder-of-the-test");
  utlCommandSpill spill;
  spill.Append(u"LM", Params({{u"X", u"1"}}), 1);
  EXPECT_FALSE(spill.Commit());
  EXPECT_TRUE(spill.IsEmpty());
  utlStoredCommand command;
  std::size_t count = 0;
  EXPECT_FALSE(spill.Next(command, count));
}

}  // namespace
