/*
 * Checks path expansion and backslash conversion by comparing the bytes the entries leave behind.
 * The expansion tests go through Expand, which hands the chosen entry a 1024-byte buffer, after an
 * EnvironmentGuard has set the variables that the source refers to. The conversion test calls both
 * forms on one text in turn, so each expectation builds on what the earlier calls changed.
 */
#include <limits.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "platform/sysport.h"

namespace {

struct Variables {
  const char* name;
  const char* value;  // null: unset
};

// length INT_MIN: the source's own length.
std::string Expand(const char* source, bool slashes = false, int length = INT_MIN) {
  // The entries are not told the buffer's size and write up to 1024 bytes, so this array must not
  // be smaller.
  char destination[1024];
  // No byte starts as NUL, so the terminator that ends the returned text must come from the call.
  memset(destination, 'x', sizeof destination);
  // INT_MIN is the marker so that other negative lengths, such as -5 below, still reach the entry.
  int n = length == INT_MIN ? static_cast<int>(strlen(source)) : length;
  (slashes ? fc_process_pathname : fc_env_variable)(source, n, destination);
  return destination;
}

TEST(PathExpansion, ReferencesExpand) {
  struct Case {
    std::vector<Variables> env;
    const char* source;
    const char* want;
    // Differs from want only where the expansion leaves a backslash, since fc_process_pathname
    // expands first and converts afterwards.
    const char* want_slashes;
  } cases[] = {
      {{{"HOME", "/home/u"}}, "~/data", "/home/u/data", "/home/u/data"},
      {{{"HOME", nullptr}}, "~/data", "/data", "/data"},
      {{{"DIR", "C:\\work"}}, "$DIR/out", "C:\\work/out", "C:/work/out"},
      {{{"DIR", nullptr}}, "$DIR/out", "/out", "/out"},
      {{{"DIR", "/x"}}, "$DIR", "/x", "/x"},
      {{{"QVA", "QVB"}, {"QVB", "c:\\x"}}, "QVA", "c:\\x", "c:/x"},
      {{{"QVA", "QVB"}, {"QVB", "7"}}, "QVA", "QVB", "QVB"},
      {{{"QVA", "7"}}, "QVA", "7", "7"},
      {{{"QVA", nullptr}}, "QVA/file", "QVA/file", "QVA/file"},
      {{}, "plain\\path", "plain\\path", "plain/path"},
      {{}, "", "", ""},
      // A chain that loops stops after 63 replacements.
      {{{"QVLOOP1", "QVLOOP2"}, {"QVLOOP2", "QVLOOP1"}}, "QVLOOP1", "QVLOOP2", "QVLOOP2"},
  };
  for (const Case& c : cases) {
    qvtest::EnvironmentGuard env;
    for (const Variables& v : c.env) env.Set(v.name, v.value);
    EXPECT_EQ(Expand(c.source), c.want) << c.source;
    EXPECT_EQ(Expand(c.source, true), c.want_slashes) << c.source;
  }
}

TEST(PathExpansion, SourceIsReadOnlyUpToItsLengthOrNul) {
  qvtest::EnvironmentGuard env;
  env.Set("HOME", "/h");
  // Four bytes give the source ~/ab; the tilde becomes /h and /ab follows.
  EXPECT_EQ(Expand("~/abcdef", false, 4), "/h/ab");
  EXPECT_EQ(Expand("~/a", false, 500), "/h/a");  // a shorter C string ends at its NUL
  EXPECT_EQ(Expand("~/a", false, -5), "");
}

TEST(PathExpansion, AnExpansionThatDoesNotFitGivesAnEmptyText) {
  qvtest::EnvironmentGuard env;
  // The suffixes bring the 1020 bytes to 1022 and 1024; with its terminator the second would need
  // 1025.
  env.Set("QVLONG", std::string(1020, 'a').c_str());
  EXPECT_EQ(Expand("$QVLONG/b"), std::string(1020, 'a') + "/b");  // 1022: fits
  EXPECT_EQ(Expand("$QVLONG/bcd"), "");                           // 1024: never cut
}

TEST(PathExpansion, Iochsl) {
  char text[] = "a\\b\\c\\d";
  // Covers indexes 0 to 3, so the backslashes at 1 and 3 change and the one at 5 stays.
  int count = 4;
  iochsl(text, 7, &count);
  EXPECT_STREQ(text, "a/b/c\\d");
  count = 100;  // cut to the text's length
  iochsl(text, 5, &count);
  EXPECT_STREQ(text, "a/b/c\\d");
  count = -2;
  iochsl(text, 7, &count);
  EXPECT_STREQ(text, "a/b/c\\d");
  count = 7;
  iochsl_(text, &count, 7);
  EXPECT_STREQ(text, "a/b/c/d");
  // A field of length 0 is empty: the bytes after it stay as they are.
  char after[] = "\\x\\y";
  count = 4;
  iochsl(after, 0, &count);
  iochsl_(after, &count, 0);
  EXPECT_STREQ(after, "\\x\\y");
}

}  // namespace
