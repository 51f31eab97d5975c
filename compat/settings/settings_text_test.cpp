/*
 * Tests the settings text format from both ends. SampleTree gathers names and data that are
 * awkward to write; its text is read back and compared through ExpectSameKeys, and cut at each
 * length to see that no prefix passes. The remaining tests use small trees or hand-written text,
 * and check the exact output, the line blamed for a refusal, or the tree that comes back.
 */
#include "compat/settings/settings_text.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace qvsettings;

SettingsTree SampleTree() {
  SettingsTree tree;
  SettingsKey* key = tree.CreateKey(u"Software\\Orvanta\\Quorvel");
  key->SetValue(u"", std::u16string(u"default value"));
  key->SetValue(u"lines", std::u16string(u"one\ntwo\r\nthree\tfour"));
  // The "%41" must come back as three characters, not as "A": the writer turns its '%' into "%25",
  // which gives "%2541".
  key->SetValue(u"signs", std::u16string(u"a=b\\c%41%%[x]#end"));
  key->SetValue(u"name=with\\equals%", std::u16string(u"= leading"));
  key->SetValue(u"unicode", std::u16string(u"Größe µm – 寸法 \U0001F527"));
  // The length is needed: without it the string would end at the NUL and hold just "a".
  key->SetValue(u"nul", std::u16string(u"a\0b", 3));
  key->SetValue(u"empty", std::u16string());
  key->SetValue(u"blanks", std::u16string(u"  both ends  "));
  key->SetValue(u"i32min", std::numeric_limits<std::int32_t>::min());
  key->SetValue(u"i32max", std::numeric_limits<std::int32_t>::max());
  key->SetValue(u"i64min", std::numeric_limits<std::int64_t>::min());
  key->SetValue(u"i64max", std::numeric_limits<std::int64_t>::max());
  tree.CreateKey(u"Software\\Classes\\CLSID\\{82D5EC75-0409-49EE-AAF6-83E42BC39F47}\\InprocServer32");
  // Brackets inside a name need no escape, since the reader strips just the first and last
  // character of the line. This one is written as "[Odd [key] %2525 = x%0A]".
  tree.CreateKey(u"Odd [key] %25 = x\n");
  // A value at the root makes the writer put out the "[]" line, which it leaves out for a root
  // without values.
  tree.Root().SetValue(u"at root", std::int32_t{7});
  return tree;
}

// Compares by position, so order counts as well as content. The sizes are asserted first, which
// keeps the indexes into `b` in range; a failed ASSERT leaves only this call, not the callers
// above it.
void ExpectSameKeys(const SettingsKey& a, const SettingsKey& b) {
  EXPECT_EQ(a.Name(), b.Name());
  ASSERT_EQ(a.Values().size(), b.Values().size()) << "key " << std::string(a.Name().begin(), a.Name().end());
  for (std::size_t i = 0; i < a.Values().size(); ++i) {
    EXPECT_EQ(a.Values()[i].name, b.Values()[i].name);
    EXPECT_EQ(a.Values()[i].data, b.Values()[i].data);
  }
  ASSERT_EQ(a.Subkeys().size(), b.Subkeys().size());
  for (std::size_t i = 0; i < a.Subkeys().size(); ++i) ExpectSameKeys(a.Subkeys()[i], b.Subkeys()[i]);
}

TEST(SettingsText, EveryNameValueAndTypeSurvivesTheRoundTrip) {
  const SettingsTree tree = SampleTree();
  const std::string text = WriteSettingsText(tree);
  SettingsTextError error;
  auto back = ReadSettingsText(text, &error);
  ASSERT_TRUE(back) << error.line << ": " << error.reason << "\n" << text;
  ExpectSameKeys(tree.Root(), back->Root());
  // Writing the tree that was read must give the same bytes again, so a second save changes
  // nothing.
  EXPECT_EQ(WriteSettingsText(*back), text);
}

TEST(SettingsText, WritesOneRecordPerLineWithEscapes) {
  SettingsTree tree;
  // This creates A as the parent of B before A has a value. A still comes out first, because the
  // writer puts out a key's values before it goes down into its subkeys.
  tree.CreateKey(u"A\\B")->SetValue(u"x=y", std::u16string(u"1=2\n%"));
  tree.CreateKey(u"A")->SetValue(u"n", std::int64_t{-5});
  EXPECT_EQ(WriteSettingsText(tree),
            "#quorvel-settings 1\n"
            "[A]\n"
            "int64 n=-5\n"
            "[A\\B]\n"
            "str x%3Dy=1=2%0A%25\n"
            "#end\n");
}

// A cut inside a line fails for its missing LF, even when that LF is all that is lost; a cut just
// after a line fails for the missing "#end".
TEST(SettingsText, EveryShorterPrefixOfAFileIsRefused) {
  const std::string text = WriteSettingsText(SampleTree());
  for (std::size_t length = 0; length < text.size(); ++length)
    EXPECT_FALSE(ReadSettingsText(std::string_view(text).substr(0, length))) << "cut at " << length;
}

TEST(SettingsText, MalformedFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    std::size_t line;
  };
  // The number is the line to be blamed. A header alone gives 2, one past the last line read.
  // 2147483648 fits the 64-bit parse but is one above the int32 maximum, and "%5C" decodes to a
  // backslash, which a key name cannot hold.
  const Case cases[] = {
      {"", 1},
      {"#quorvel-settings 2\n#end\n", 1},
      {"[A]\n#end\n", 1},
      {"#quorvel-settings 1\n", 2},
      {"#quorvel-settings 1\n#end", 2},
      {"#quorvel-settings 1\n#end\n[A]\n", 3},
      {"#quorvel-settings 1\nstr a=b\n#end\n", 2},
      {"#quorvel-settings 1\n[A]\nbool a=1\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nstr a\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nstr=a\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nstr a=%4\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nstr a=%G1\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nstr a=tab\there\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nstr a=cr\r\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nint32 a=2147483648\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nint32 a= 5\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nint32 a=+5\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nint64 a=9223372036854775808\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\nint64 a=\n#end\n", 3},
      {"#quorvel-settings 1\n[A]\n\n#end\n", 3},
      {"#quorvel-settings 1\n[A\\\\B]\n#end\n", 2},
      {"#quorvel-settings 1\n[A\\]\n#end\n", 2},
      {"#quorvel-settings 1\n[A%5CB]\n#end\n", 2},
      {"#quorvel-settings 1\n[A\n#end\n", 2},
  };
  for (const Case& c : cases) {
    SettingsTextError error;
    EXPECT_FALSE(ReadSettingsText(c.text, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_FALSE(error.reason.empty());
  }
}

TEST(SettingsText, KeysNestedTooDeeplyAreRefused) {
  std::string path = "k";
  // Starts from one name and adds kMaxKeyDepth - 1 more, so the path is exactly at the limit; the
  // extra "\k" below goes one over.
  for (std::size_t i = 1; i < kMaxKeyDepth; ++i) path += "\\k";
  EXPECT_TRUE(ReadSettingsText("#quorvel-settings 1\n[" + path + "]\n#end\n"));
  SettingsTextError error;
  EXPECT_FALSE(ReadSettingsText("#quorvel-settings 1\n[" + path + "\\k]\n#end\n", &error));
  EXPECT_EQ(error.line, 2u);
}

TEST(SettingsText, InvalidUtf8BecomesReplacementCharacters) {
  // 0xFF is not among the bytes that must be escaped, so the line is accepted and the conversion
  // to UTF-16 replaces the byte.
  auto tree = ReadSettingsText("#quorvel-settings 1\n[A]\nstr a=\xff\n#end\n");
  ASSERT_TRUE(tree);
  EXPECT_EQ(*tree->FindValue(u"A", u"a"), ValueData(std::u16string(u"\uFFFD")));
}

}  // namespace
