/*
 * Runs the string utilities and the fixed-field functions, mostly over tables of inputs and
 * expected results. Buffers changed in place are larger than the call needs or carry marker bytes
 * behind the field, so growth has room and a write past the length shows. One test repeats the
 * case folding under another locale, and the utString test checks that changing a copy leaves the
 * original alone.
 */
#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "platform/ap_string.h"
#include "platform/sysport.h"

namespace {

TEST(Strings, CaseComparisons) {
  // "[" sorts before "a" only because letters fold to lower case; as "A" the letter would come
  // first. The last pair differs in its second byte, which is outside ASCII and so is not folded.
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"Abc", "aBC", 0}, {"abc", "abd", -1}, {"abc", "ab", 1}, {"ab", "abc", -1},
      {"", "", 0},       {"b", "A", 1},      {"[", "a", -1},   {"\xC3\x84", "\xC3\xA4", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(apstrcasecmp(c.a, c.b), c.want) << c.a << " " << c.b;
  // Null gives 0, the same result as equal strings.
  EXPECT_EQ(apstrcasecmp(nullptr, "a"), 0);
  EXPECT_EQ(apstrcasecmp("a", nullptr), 0);

  EXPECT_EQ(apstrncasecmp("abcX", "ABCY", 3), 0);
  EXPECT_EQ(apstrncasecmp("abcX", "ABCY", 4), -1);
  EXPECT_EQ(apstrncasecmp("ab", "abc", 5), -1);
  EXPECT_EQ(apstrncasecmp("ab", "xy", 0), 0);

  // The byte 0x80 counts as -128 and so sorts before "a", also where plain char is unsigned.
  struct CharCase {
    char a, b;
    int want;
  } chars[] = {{'A', 'a', 0},  {'\0', 'a', -1},   {'a', '\0', 1}, {'\0', '\0', -1},
               {'a', 'B', -1}, {'\x80', 'a', -1}, {'z', 'Z', 0}};
  for (const CharCase& c : chars) EXPECT_EQ(apchcasecmp(c.a, c.b), c.want) << int(c.a) << " " << int(c.b);
}

TEST(Strings, CaseFoldingIgnoresTheLocale) {
  qvtest::CommaLocale locale;
  QV_REQUIRE_COMMA_LOCALE(locale);
  // The literals are split because a hex escape takes in every hex digit after it, and E and e are
  // hex digits.
  EXPECT_EQ(apstrcasecmp("Gr\xC3\x96\xC3\x9F"
                         "E",
                         "gr\xC3\x96\xC3\x9F"
                         "e"),
            0);
  EXPECT_NE(apstrcasecmp("\xC3\x96", "\xC3\xB6"), 0);  // Ö and ö: not ASCII, not folded
  char field[] = "\xC3\x84x";
  int upper = 1;
  // Length 3 covers the two bytes of the first character, which stay, and the x, which changes.
  ccase(field, 3, &upper);
  EXPECT_STREQ(field, "\xC3\x84X");
}

TEST(Strings, Appos) {
  // "aab" starts at index 1 of "aaab", so the result is 1 + 3 = 4.
  struct Case {
    const char* sub;
    const char* text;
    int want;
  } cases[] = {{".", "12.5", 3}, {".", "125", 0},    {"ab", "xa", 0}, {"", "abc", 3},
               {"abc", "", 0},   {"aab", "aaab", 4}, {"b", "abcb", 2}};
  for (const Case& c : cases) EXPECT_EQ(appos(c.sub, c.text), c.want) << c.sub << " in " << c.text;
  EXPECT_EQ(appos(nullptr, "a"), 0);
  EXPECT_EQ(appos("a", nullptr), 0);
}

TEST(Strings, Apstrrep) {
  // Both ends are inclusive: 1 to 2 removes "bc". An empty range has last equal to first - 1, as
  // in 6 and 5; 3 and 1 lies below that and is refused.
  struct Case {
    const char* text;
    int first, last;
    const char* replacement;
    const char* want;
  } cases[] = {
      {"abcdef", 1, 2, "XYZ", "aXYZdef"}, {"abcdef", 1, 4, "Q", "aQf"},
      {"abcdef", 0, 5, "", ""},           {"abcdef", 6, 5, "gh", "abcdefgh"},  // an empty range inserts
      {"abcdef", 2, 9, "Q", "abcdef"},                                         // past the end: refused
      {"abcdef", -1, 2, "Q", "abcdef"},   {"abcdef", 3, 1, "Q", "abcdef"},
  };
  for (const Case& c : cases) {
    char buffer[32];
    strcpy(buffer, c.text);
    apstrrep(buffer, c.first, c.last, c.replacement);
    EXPECT_STREQ(buffer, c.want) << c.first << ".." << c.last;
  }
}

TEST(Strings, ApstrrepBeyond32767Characters) {
  std::string text(40000, 'a');
  text[35000] = 'b';
  // The ten extra NULs leave room to grow: one character out and three in make 40002, with a
  // terminator still behind them.
  text.resize(40010, '\0');
  apstrrep(text.data(), 35000, 35000, "XYZ");
  EXPECT_EQ(strlen(text.c_str()), 40002u);
  EXPECT_EQ(text.substr(34999, 5), "aXYZa");
}

TEST(Strings, Apconcat) {
  char* joined = apconcat(3, "a", "bc", "");
  ASSERT_NE(joined, nullptr);
  EXPECT_STREQ(joined, "abc");
  // The joined text belongs to the caller and comes from malloc, so it goes back through free.
  free(joined);
  joined = apconcat(1, "only");
  EXPECT_STREQ(joined, "only");
  free(joined);
  joined = apconcat(10, "0", "1", "2", "3", "4", "5", "6", "7", "8", "9");
  EXPECT_STREQ(joined, "0123456789");
  free(joined);
  EXPECT_EQ(apconcat(0, "a"), nullptr);
  EXPECT_EQ(apconcat(11, "a"), nullptr);
  // The cast passes the pointer type that va_arg reads; a plain 0 would travel as an int.
  EXPECT_EQ(apconcat(2, "a", static_cast<const char*>(nullptr)), nullptr);
}

TEST(Strings, ApgsubOnTextsAndUtStrings) {
  char text[] = "a\\b\\c";
  apgsub(text, '\\', '/');
  EXPECT_STREQ(text, "a/b/c");
  apgsub(static_cast<char*>(nullptr), 'a', 'b');

  utString shared("x.y.z");
  utString copy(shared);
  // The copy may still share its characters with the original here, so the replacement must first
  // give it a text of its own.
  apgsub(copy, '.', '_');
  EXPECT_STREQ(copy.text(), "x_y_z");
  EXPECT_STREQ(shared.text(), "x.y.z");
  utString same(shared);
  apgsub(same, '.', '.');  // equal characters: nothing, still shared
  // Compares the addresses, not the characters, to show that no separate text was made.
  EXPECT_EQ(same.text(), shared.text());
  utString invalid;
  apgsub(invalid, 'a', 'b');
  EXPECT_FALSE(invalid.valid());
}

TEST(Strings, FixedFields) {
  // The two # lie behind the six-byte field and must survive each call.
  char field[] = "ab1Cd+##";
  int upper = 1, lower = 0;
  ccase(field, 6, &upper);
  EXPECT_STREQ(field, "AB1CD+##");
  ccase(field, 6, &lower);
  EXPECT_STREQ(field, "ab1cd+##");
  ccase(field, -3, &upper);  // a negative length counts as 0
  EXPECT_STREQ(field, "ab1cd+##");
  ccase_(field, &upper, 2);
  EXPECT_STREQ(field, "AB1cd+##");

  // Only trailing blanks are dropped: "a b  " keeps its inner blank and gives 3. A length of -1
  // counts as an empty field.
  struct Case {
    const char* field;
    int length;
    int want;
  } cases[] = {{"ab        ", 10, 2}, {"          ", 10, 0}, {"", 0, 0}, {"a b  ", 5, 3}, {"abc", -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(ncha(c.field, c.length), c.want) << '"' << c.field << '"';
  EXPECT_EQ(ncha_("xy  ", 4), 2);
}

}  // namespace
