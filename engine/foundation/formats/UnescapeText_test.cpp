#include "engine/foundation/formats/UnescapeText.h"

#include <gtest/gtest.h>

namespace {

TEST(UnescapeText, ResolvesEachEscapeOnce) {
  const struct {
    std::u16string_view text;
    std::u16string_view expected;
  } cases[] = {
      {u"A\\tB", u"A\tB"},
      {u"\\f\\n\\r\\t\\v", u"\f\n\r\t\v"},
      {u"\\\\", u"\\"},
      {u"\\\\n", u"\\n"},  // the second backslash is not read as an escape again
      {u"\\\\\\n", u"\\\n"},
      {u"\\x41BC", u"ABC"},
      {u"\\xFF", u"\u00FF"},
      {u"\\q", u"q"},
      {u"\\N", u"N"},  // letter escapes are lower case only
      {u"\\x4g", u"\\x4g"},
      {u"\\x4a", u"\\x4a"},  // hexadecimal digits are upper case only
      {u"\\x", u"\\x"},
      {u"\\xF", u"\\xF"},
      {u"\\x\\n", u"\\x\n"},
      {u"end\\", u"end\\"},
      {u"\\", u"\\"},
      {u"plain text", u"plain text"},
      {u"", u""},
      {u"G1\\x20X5\\n", u"G1 X5\n"},
  };
  for (const auto& c : cases) {
    utlBstring text(c.text);
    EXPECT_EQ(UnescapeText(text), c.expected) << utlBstring(c.text).ToUtf8();
  }
}

TEST(UnescapeText, AHexZeroIsARealNulInsideTheText) {
  utlBstring text(u"A\\x00B\\x00");
  UnescapeText(text);
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text, std::u16string(u"A\0B\0", 4));
}

TEST(UnescapeText, ChangesTheTextInPlace) {
  utlBstring text(u"a\\tb");
  utlBstring& result = UnescapeText(text);
  EXPECT_EQ(&result, &text);
  EXPECT_EQ(text, u"a\tb");
}

}  // namespace

TEST(UnescapeText, ProtectedDataComesBackAsItWas) {
  const std::u16string_view texts[] = {
      u"EM D6 \\x28HSS\\x29 SEE C:\\tools\\new", u"\\", u"\\\\", u"end\\", u"\\n\\t\\xFF", u"no escape", u"",
  };
  for (const std::u16string_view data : texts) {
    utlBstring text(data);
    corProtectBackslashes(text);
    EXPECT_EQ(UnescapeText(text), data) << utlBstring(data).ToUtf8();
  }
}

TEST(UnescapeText, ProtectionStartsWhereTheDataDoes) {
  // The option file's own text before the data keeps its escapes.
  utlBstring text(u"(\\x41 C:\\new");
  corProtectBackslashes(text, 6);
  EXPECT_EQ(UnescapeText(text), u"(A C:\\new");
}

// In the HTML listing a character that an escape gives is data: markup
// characters come as their entities, the rest as UnescapeText gives them.
TEST(UnescapeText, TheListingsEscapesGiveNoMarkup) {
  const struct {
    std::u16string_view text;
    std::u16string_view expected;
  } cases[] = {
      {u"<pre>\\x3Cb\\x3E</pre>", u"<pre>&lt;b&gt;</pre>"},
      {u"\\x26\\x22\\x27", u"&amp;&quot;&apos;"},
      {u"\\\\x3C", u"\\x3C"},  // an escaped backslash, then plain text
      {u"\\x41\\n\\x3C", u"A\n&lt;"},
      {u"<pre> N10</pre>", u"<pre> N10</pre>"},
      {u"\\x3", u"\\x3"},
  };
  for (const auto& c : cases) {
    utlBstring text(c.text);
    EXPECT_EQ(UnescapeListingText(text), c.expected) << utlBstring(c.text).ToUtf8();
  }
}
