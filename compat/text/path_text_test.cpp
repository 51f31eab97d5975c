// File names as bytes through UTF-16: every byte string comes back exactly,
// no two byte strings meet in one UTF-16 string, and a message shows each
// byte that is no text as itself.
#include "compat/text/path_text.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "compat/text/unicode.h"

namespace {

using namespace qvtext;

TEST(PathText, NamesThatAreUtf8ReadAsTheirText) {
  for (const std::string name :
       {"", "part.cut", "Z\xC3\xBCrich.cut", "\xE2\x82\xAC.cut", "\xF0\x9F\x98\x80.cut", "d\xEF\xBF\xBDse.cut"}) {
    EXPECT_EQ(PathToUtf16(name), Utf8ToUtf16(name)) << name;
    EXPECT_EQ(PathToBytes(PathToUtf16(name)), name) << name;
  }
}

TEST(PathText, EveryByteThatIsNoUtf8ComesBackAsItself) {
  // Each byte 0x80..0xFF alone, between letters and at either end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    for (const std::string& name : {std::string(1, char(byte)), "d" + std::string(1, char(byte)) + "se.cut",
                                    std::string(1, char(byte)) + "x", "x" + std::string(1, char(byte))}) {
      const std::u16string wide = PathToUtf16(name);
      EXPECT_EQ(PathToBytes(wide), name) << byte;
      // Never the replacement character another file may be named with.
      EXPECT_EQ(wide.find(u'\uFFFD'), std::u16string::npos) << byte;
    }
  }
  // Sequences that look like UTF-8 but are not: each byte on its own.
  const struct {
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong "/"
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
      {"\xE2\x82z", u"\xDCE2\xDC82z"},                    // cut short
      {"\xFC\xC3\xBC", u"\xDCFC\u00FC"},                  // a stray byte, then a character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathToUtf16(c.bytes), c.wide);
    EXPECT_EQ(PathToBytes(c.wide), c.bytes);
  }
}

TEST(PathText, RandomByteStringsComeBackAndStayApart) {
  std::mt19937 random(78);
  std::uniform_int_distribution<int> byte(1, 255), length(0, 12);
  std::set<std::u16string> seen;
  std::set<std::string> names;
  for (int n = 0; n < 20000; ++n) {
    std::string name(static_cast<std::size_t>(length(random)), 'x');
    for (char& c : name) c = static_cast<char>(byte(random));
    const std::u16string wide = PathToUtf16(name);
    ASSERT_EQ(PathToBytes(wide), name);
    if (names.insert(name).second) {
      EXPECT_TRUE(seen.insert(wide).second) << "two names meet";
    }
  }
}

TEST(PathText, TextNoNameCanHoldIsRefused) {
  EXPECT_EQ(PathToBytes(std::u16string(u"a\0b", 3)), std::nullopt);
  EXPECT_EQ(PathToBytes(u"a" + std::u16string(1, char16_t(0xD800))), std::nullopt);         // a high half alone
  EXPECT_EQ(PathToBytes(u"a" + std::u16string(1, char16_t(0xDC10)) + u"b"), std::nullopt);  // a low half, no byte
  EXPECT_EQ(PathToBytes(std::u16string(1, char16_t(0xDD00))), std::nullopt);
  EXPECT_EQ(PathToBytes(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(PathText, MessagesShowBytesAndControlsEscaped) {
  const struct {
    std::string name;
    std::u16string shown;
  } cases[] = {
      {"part.cut", u"part.cut"},
      {"d\xFCse.cut", u"d\\xFCse.cut"},
      {"d\xF6se.cut", u"d\\xF6se.cut"},
      {"d\xEF\xBF\xBDse.cut", u"d\uFFFDse.cut"},
      {"Z\xC3\xBCrich", u"Z\u00FCrich"},
      {"a\x1B[2Jb", u"a\\x1B[2Jb"},
      {"line\nError: x", u"line\\x0AError: x"},
      {"bell\x07\x7F", u"bell\\x07\\x7F"},
      {"\xC2\x85next", u"\\x85next"},  // the C1 control NEL
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathForMessage(PathToUtf16(c.name)), c.shown) << c.name;
  EXPECT_EQ(PathForMessage(u"a" + std::u16string(1, char16_t(0xD800))), u"a\\uD800");
}

}  // namespace
