/*
 * Tests path splitting and the tree built on it, in memory alone. The tree tests create keys by
 * path, then look at them through FindKey or the root's own lists, which shows both what a call
 * did and what it left untouched.
 */
#include "compat/settings/settings_tree.h"

#include <gtest/gtest.h>

namespace {

using namespace qvsettings;

TEST(SplitKeyPath, SplitsAtBackslashesAndRejectsEmptyNames) {
  struct Case {
    std::u16string_view path;
    std::optional<std::vector<std::u16string_view>> parts;
  };
  // Blanks and '=' are ordinary characters in a path. A backslash at either end, or two in a row,
  // leaves an empty part, which refuses the whole path rather than being skipped.
  const Case cases[] = {
      {u"", std::vector<std::u16string_view>{}},
      {u"Software", std::vector<std::u16string_view>{u"Software"}},
      {u"Software\\Orvanta\\Quorvel", std::vector<std::u16string_view>{u"Software", u"Orvanta", u"Quorvel"}},
      {u"a b\\c=d", std::vector<std::u16string_view>{u"a b", u"c=d"}},
      {u"\\Software", std::nullopt},
      {u"Software\\", std::nullopt},
      {u"Software\\\\Orvanta", std::nullopt},
      {u"\\", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitKeyPath(c.path), c.parts) << std::string(c.path.begin(), c.path.end());
}

TEST(SplitKeyPath, KeysNestAtMostTheRegistrysDepth) {
  std::u16string path = u"k";
  // One name and then kMaxKeyDepth - 1 more: the deepest path still allowed.
  for (std::size_t i = 1; i < kMaxKeyDepth; ++i) path += u"\\k";
  ASSERT_TRUE(SplitKeyPath(path));
  EXPECT_EQ(SplitKeyPath(path)->size(), kMaxKeyDepth);
  EXPECT_FALSE(SplitKeyPath(path + u"\\k"));
}

TEST(SettingsTree, NamesMatchWithoutAsciiCaseAndKeepTheirFirstSpelling) {
  SettingsTree tree;
  tree.CreateKey(u"Software\\Orvanta")->SetValue(u"UserName", std::u16string(u"first"));
  // Finds the key and the value made above, so only the data changes: one key, one value, both in
  // their first spelling.
  tree.CreateKey(u"SOFTWARE\\orvanta")->SetValue(u"USERNAME", std::u16string(u"second"));

  ASSERT_EQ(tree.Root().Subkeys().size(), 1u);
  const SettingsKey* key = tree.FindKey(u"software\\ORVANTA");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Name(), u"Orvanta");
  ASSERT_EQ(key->Values().size(), 1u);
  EXPECT_EQ(key->Values()[0].name, u"UserName");
  EXPECT_EQ(std::get<std::u16string>(key->Values()[0].data), u"second");
  // Only ASCII letters fold: these are two names.
  tree.CreateKey(u"Ä");
  tree.CreateKey(u"ä");
  // Software and the two new keys.
  EXPECT_EQ(tree.Root().Subkeys().size(), 3u);
}

TEST(SettingsTree, DeleteKeyRemovesEverythingBelowAndKeepsSiblings) {
  SettingsTree tree;
  tree.CreateKey(u"A\\B\\C")->SetValue(u"v", std::int32_t{1});
  tree.CreateKey(u"A\\B")->SetValue(u"w", std::int32_t{2});
  tree.CreateKey(u"A\\Sibling");

  // Deletion ignores ASCII case too, and C goes along with B because B holds it.
  EXPECT_TRUE(tree.DeleteKey(u"a\\b"));
  EXPECT_EQ(tree.FindKey(u"A\\B"), nullptr);
  EXPECT_EQ(tree.FindKey(u"A\\B\\C"), nullptr);
  EXPECT_NE(tree.FindKey(u"A\\Sibling"), nullptr);
  EXPECT_FALSE(tree.DeleteKey(u"A\\B"));  // already gone
  EXPECT_FALSE(tree.DeleteKey(u""));      // the root stays
  // Refused for its empty part, although A\Sibling exists.
  EXPECT_FALSE(tree.DeleteKey(u"A\\\\Sibling"));
}

TEST(SettingsTree, MalformedPathsFindAndCreateNothing) {
  SettingsTree tree;
  EXPECT_EQ(tree.CreateKey(u"A\\\\B"), nullptr);
  EXPECT_TRUE(tree.Root().Subkeys().empty());  // no half-made parents
  EXPECT_EQ(tree.FindKey(u"A\\"), nullptr);
  // The malformed key path gives no key, so the value name is not looked up at all.
  EXPECT_EQ(tree.FindValue(u"\\", u""), nullptr);
  EXPECT_EQ(tree.FindKey(u""), &tree.Root());
}

}  // namespace
