/*
 * Fixes what the conversions between UTF-8, UTF-16 and Windows-1252 give at their edges: malformed
 * and truncated bytes, lone surrogates, embedded NULs and characters the code page lacks. The
 * tables run each pair in both directions, so a change in one converter shows up against its
 * counterpart.
 */
#include "compat/text/unicode.h"

#include <gtest/gtest.h>

namespace {

using namespace qvtext;

TEST(Unicode, Utf8AndUtf16RoundTrip) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"G1 X10", u"G1 X10"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", u"\u00E4\u00F6\u00FC"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      // ASCII runs on either side of other characters, and between them.
      {"Ma\xC3\x9F X\xE2\x82\xAC\xF0\x9F\x98\x80 end", u"Ma\u00DF X\u20AC\U0001F600 end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
}

TEST(Unicode, InvalidSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xFFz"), u"a\uFFFDz");
  EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");        // truncated
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAFz"), u"\uFFFDz");  // overlong form of "/"
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  // The expected literal is split because "cd" right after \xBD would be read as more hex digits
  // of the same escape.
  EXPECT_EQ(Utf16ToUtf8(u"ab" + std::u16string(1, char16_t(0xD800)) + u"cd"),
            "ab\xEF\xBF\xBD"
            "cd");
  // The unfinished three-byte sequence gives one U+FFFD for its two bytes, and the letter that
  // ended it is kept.
  EXPECT_EQ(Utf8ToUtf16("ab\xE2\x82z"), u"ab\uFFFDz");  // cut short before an ASCII letter
}

TEST(Unicode, Windows1252BothWays) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"N10 G1", u"N10 G1"},         {"\x80", u"\u20AC"}, {"\x9F", u"\u0178"},
      {"\xE4\xDF", u"\u00E4\u00DF"}, {"\x81", u"\u0081"},  // unassigned byte keeps its value
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf16(c.bytes), c.text);
    // Starts as true so that the check below proves the conversion clears the flag.
    bool lossy = true;
    EXPECT_EQ(Utf16ToCp1252(c.text, '?', &lossy), c.bytes);
    EXPECT_FALSE(lossy);
  }
}

TEST(Unicode, CharactersOutsideWindows1252BecomeQuestionMarks) {
  bool lossy = false;
  EXPECT_EQ(Utf16ToCp1252(u"X\u0416Y\U0001F600Z", '?', &lossy), "X?Y?Z");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC 5"), "\x80 5");
}

TEST(Unicode, AppendingKeepsWhatIsThereAndEmbeddedNuls) {
  std::string out = "N5";
  EXPECT_FALSE(AppendUtf16AsCp1252(std::u16string_view(u"\r\nA\0B", 5), out));
  EXPECT_EQ(out, std::string("N5\r\nA\0B", 7));
  // The emoji is two UTF-16 units but one character, so it adds a single '?': 7 bytes plus 2 make
  // 9.
  EXPECT_TRUE(AppendUtf16AsCp1252(u"\u03B1\U0001F600", out));
  EXPECT_EQ(out, std::string("N5\r\nA\0B??", 9));
}

TEST(Unicode, AsciiCaseHelpers) {
  EXPECT_TRUE(EqualsIgnoreAsciiCase(u"JScript", u"jscript"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase(u"JScript", u"JScrip"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase(u"\u00C4", u"\u00E4"));  // only ASCII folds
}

}  // namespace
