/*
 * Checks the string through its public members: what each constructor yields, when copies share a
 * text, and how joining, trimming and comparing treat edge cases. Sharing is seen by comparing the
 * text() pointers, content by the Text helper.
 */
#include "compat/basics/ut_string.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Keeps an invalid string apart from an empty one, which both have length 0.
std::string Text(const utString& s) { return s.valid() ? std::string(s.text(), s.length()) : "<invalid>"; }

// Positions and counts out of range are pulled into range, not rejected: -3 with count 2 gives
// "ab", and 9 in a text of six gives "". Only an invalid source stays invalid.
TEST(UtString, ConstructorsGiveTheirTexts) {
  const utString abc("abcdef");
  struct Case {
    utString s;
    const char* want;
  } cases[] = {
      {utString(), "<invalid>"},
      {utString(static_cast<const char*>(nullptr)), "<invalid>"},
      {utString(""), ""},
      {utString(utStringLit{}, "lit"), "lit"},
      {utString(utCopy{}, "copy"), "copy"},
      {utString(utStringArray{}, "abcdef", 3), "abc"},
      {utString(abc, 2), "cdef"},
      {utString(abc, 9), ""},
      {utString(abc, 1, 2), "bc"},
      {utString(abc, 4, 100), "ef"},
      {utString(abc, -3, 2), "ab"},
      {utString(utString(), 1, 2), "<invalid>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.s), c.want);
}

TEST(UtString, CopiesShareUntilModified) {
  utString a("text");
  utString b(a);
  EXPECT_EQ(a.text(), b.text());
  utString c;
  c = a;
  EXPECT_EQ(c.text(), a.text());
  c = c;  // self-assignment keeps the text
  EXPECT_EQ(Text(c), "text");
  b.modify();
  EXPECT_NE(b.text(), a.text());
  EXPECT_EQ(Text(b), "text");
  // A sole holder must not be copied again, so the pointer has to stay the same.
  const char* before = b.text();
  b.modify();  // already private
  EXPECT_EQ(b.text(), before);
  c.set_invalid();
  EXPECT_FALSE(c.valid());
  EXPECT_EQ(Text(a), "text");
}

TEST(UtString, ConcatenationAndTrimming) {
  utString a("ab");
  utString shared(a);
  a += "cd";
  EXPECT_EQ(Text(a), "abcd");
  // The other holder keeps the old text, as += builds a new one.
  EXPECT_EQ(Text(shared), "ab");
  // Source and target are the same string here, which fails if the old text is freed before it is
  // copied.
  a << a;
  EXPECT_EQ(Text(a), "abcdabcd");
  EXPECT_EQ(Text(utString() + "x"), "x");
  EXPECT_EQ(Text(utString("dir") + "/*"), "dir/*");
  EXPECT_EQ(Text(utString("C:\\data\\//").remove_trailing_chars("/\\")), "C:\\data");
  EXPECT_EQ(Text(utString("//").remove_trailing_chars("/\\")), "");
  EXPECT_EQ(Text(utString("  x ").remove_leading_chars(" ")), "x ");
  EXPECT_FALSE(utString().remove_trailing_chars("/").valid());
}

TEST(UtString, CaseCompareIsAsciiOnly) {
  EXPECT_EQ(utString("Job.CUT").case_compare("job.cut"), 0);
  EXPECT_NE(utString("abc").case_compare("abd"), 0);
  // The two letters differ only in their second byte, outside A to Z, so it is not folded.
  EXPECT_NE(utString("\xC3\x84").case_compare("\xC3\xA4"), 0);  // Ä and ä stay apart
  EXPECT_EQ(utString().case_compare(""), 0);
}

}  // namespace
