/*
 * Checks path splitting, the wildcard matcher, the walk through a folder and the static checks on
 * paths and filters. Matcher opens the protected matching function, so filters are tried on plain
 * strings first and then on the entries of a real temporary folder. The deletion test swaps the
 * process-wide ap_the_unlink_func for a failing one for a single call.
 */
#include "platform/ap_file_finder.h"

#include <errno.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Gives an invalid string a text of its own, so that it cannot pass for an empty one.
std::string Text(const utString& s) { return s.valid() ? s.text() : "<invalid>"; }

TEST(ApSplitPath, Splits) {
  // Covers both separators, a dot in a folder's name, and names with nothing before or after the
  // dot. The last row has bytes above 0x7F in each part, which the split must carry through
  // unchanged.
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"C:\\data\\part.rev.cut", "C:\\data", "part.rev", "cut"},
      {"a/b.c/readme", "a/b.c", "readme", ""},
      {"file.", "", "file", ""},
      {".profile", "", "", "profile"},
      {"plain", "", "plain", ""},
      {"/top", "", "top", ""},
      {"dir/", "dir", "", ""},
      {"", "", "", ""},
      {"d\xC3\xA9j\xC3\xA0/v\xC3\xBC.t\xC3\xA4", "d\xC3\xA9j\xC3\xA0", "v\xC3\xBC", "t\xC3\xA4"},
  };
  apSplitPath splitter;
  for (const Case& c : cases) {
    // Filled beforehand, so a result that split_path did not set would show up as "old".
    utString directory("old"), name("old"), extension("old");
    splitter.split_path(c.path, directory, name, extension);
    EXPECT_EQ(Text(directory), c.directory) << c.path;
    EXPECT_EQ(Text(name), c.name) << c.path;
    EXPECT_EQ(Text(extension), c.extension) << c.path;
  }
}

// Exposes the protected matcher.
class Matcher : public apFileFinder {
 public:
  // The constructor opens nothing, so the folder need not exist.
  Matcher() : apFileFinder(utString("/nonexistent-qv")) {}
  bool Matches(const char* name, const char* filter) { return filename_matches_filter(name, filter) != 0; }
};

TEST(ApFileFinder, WildcardMatching) {
  // A ? needs exactly one character, while a * may match none, as in a* against a. An empty filter
  // matches only an empty name. In j*b.c?t the star takes the o of job.cut and the ? takes the u.
  struct Case {
    const char* filter;
    const char* name;
    bool sensitive, want;
  } cases[] = {
      {"*.cut", "job.cut", true, true},
      {"*.cut", "job.cutx", true, false},
      {"a?c", "abc", true, true},
      {"a?c", "ac", true, false},
      {"*a*", "banana", true, true},
      {"*.CUT", "job.cut", false, true},
      {"*.CUT", "job.cut", true, false},
      {"*", "", true, true},
      {"*", ".", true, true},
      {"", "", true, true},
      {"", "a", true, false},
      {"**", "x", true, true},
      {"a*", "a", true, true},
      {"?", "", true, false},
      {"*x", "abc", true, false},
      {"j*b.c?t", "job.cut", true, true},
  };
  Matcher m;
  for (const Case& c : cases) {
    m.set_case_sensitive(c.sensitive);
    EXPECT_EQ(m.Matches(c.name, c.filter), c.want) << c.filter << " / " << c.name;
  }
}

TEST(ApFileFinder, ManyStarsTakeLinearTime) {
  Matcher m;
  // The name has no b, so the match can fail only when the name is used up. The first ten stars
  // each find their a at once; the last one then steps through the rest a character at a time.
  std::string name(4000, 'a');
  // Backtracking to every star would not end within the test's time-out.
  EXPECT_FALSE(m.Matches(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(ApFileFinder, WalksAFolder) {
  qvtest::TempFolder temp;
  for (const char* name : {"a.cut", "b.CUT", "c.tap", "d.cutx"}) std::ofstream((temp.Path() / name).string()) << "x";
  // A folder whose name fits *.cut: the finder gives folders as well as files, so it is expected
  // among the results.
  fs::create_directory(temp.Path() / "sub.cut");
  auto collect = [&](const char* filter, int sensitive) {
    apFileFinder finder(temp.Path().c_str(), filter);
    finder.set_case_sensitive(sensitive);
    // The folder is opened by the first next_file, so a finder counts as invalid until then even
    // if its folder exists.
    EXPECT_EQ(finder.invalid(), 1);
    // readdir promises no order, so the names are compared as a set.
    std::set<std::string> names;
    while (finder.next_file()) {
      EXPECT_EQ(finder.invalid(), 0);
      names.insert(Text(finder.file_name()));
      EXPECT_EQ(Text(finder()), Text(finder.file_name()));
    }
    EXPECT_EQ(finder.next_file(), 0);  // stays at the end
    return names;
  };
  EXPECT_EQ(collect("*.cut", 1), (std::set<std::string>{"a.cut", "sub.cut"}));
  EXPECT_EQ(collect("*.cut", 0), (std::set<std::string>{"a.cut", "b.CUT", "sub.cut"}));
  // The filter * also lets through the entries . and .. that readdir delivers; with the four files
  // and the folder made above that makes seven.
  EXPECT_EQ(collect("*", 1), (std::set<std::string>{".", "..", "a.cut", "b.CUT", "c.tap", "d.cutx", "sub.cut"}));
  // Without a filter argument the finder takes *, and ++ moves on just as next_file does, so the
  // count must match the set above.
  apFileFinder all(temp.Path().c_str());
  int count = 0;
  while (++all) ++count;
  EXPECT_EQ(count, 7);
}

TEST(ApFileFinder, MissingFolderEndsAtOnce) {
  qvtest::TempFolder temp;
  // A folder that cannot be opened and an invalid folder string both end the search with 0; no
  // exception or separate error code is involved.
  apFileFinder missing((temp.Path() / "none").c_str());
  EXPECT_EQ(missing.next_file(), 0);
  EXPECT_FALSE(missing.file_name().valid());
  apFileFinder invalid{utString()};
  EXPECT_EQ(invalid.next_file(), 0);
}

TEST(ApFileFinder, PathChecks) {
  qvtest::TempFolder temp;
  std::string folder = temp.Path().string();
  std::string file = folder + "/f.txt";
  std::ofstream(file) << "x";
  std::string missing = folder + "/none";

  EXPECT_EQ(apFileFinder::check_path_exists(folder.c_str()), 0);
  EXPECT_EQ(apFileFinder::check_path_exists(file.c_str()), 3);
  EXPECT_EQ(apFileFinder::check_path_exists(missing.c_str()), 8);
  EXPECT_EQ(apFileFinder::check_path_exists(utString()), 8);

  // Trailing separators of either sort do not hide a folder. A lone backslash trims to nothing and
  // is checked as given; on a POSIX system it is an ordinary file name, and no such entry is
  // expected.
  struct Case {
    std::string path;
    bool directory, file;
  } cases[] = {
      {folder, true, false}, {folder + "\\", true, false}, {folder + "/\\/", true, false},
      {file, false, true},   {missing, false, false},      {"", false, false},
      {"/", true, false},    {"\\", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apFileFinder::check_directory_exists(c.path.c_str()), c.directory) << c.path;
    EXPECT_EQ(apFileFinder::check_file_exists(c.path.c_str()), c.file) << c.path;
  }
  EXPECT_FALSE(apFileFinder::check_directory_exists(utString()));
  EXPECT_FALSE(apFileFinder::check_file_exists(utString()));

  // These three are refused before any deletion is tried; the invalid path counts as not a file.
  EXPECT_EQ(apFileFinder::remove_file(folder.c_str()), 5);
  EXPECT_EQ(apFileFinder::remove_file(missing.c_str()), 4);
  EXPECT_EQ(apFileFinder::remove_file(utString()), 4);
  ap_unlink_func unlink = ap_the_unlink_func;
  ap_the_unlink_func = [](const char*) {
    errno = EACCES;
    return -1;
  };
  EXPECT_EQ(apFileFinder::remove_file(file.c_str()), 7);
  ap_the_unlink_func = unlink;
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(apFileFinder::remove_file(file.c_str()), 6);
  EXPECT_FALSE(fs::exists(file));
}

TEST(ApFileFinder, FilterAndPathValidity) {
  // Each of the seven forbidden characters has a row of its own, and the wildcards * and ? are
  // allowed. An empty filter is not valid here, although the matcher itself accepts one.
  struct Case {
    const char* filter;
    bool valid;
  } cases[] = {{"*.t?p", true}, {"a|b", false}, {"a\"b", false}, {"a/b", false}, {"a:b", false},
               {"<a", false},   {"a>", false},  {"a\\b", false}, {"", false},    {"x", true}};
  for (const Case& c : cases) EXPECT_EQ(apFileFinder::check_filter_valid(c.filter), c.valid) << c.filter;
  EXPECT_FALSE(apFileFinder::check_filter_valid(utString()));
  EXPECT_TRUE(apFileFinder::check_filter_character_valid('a'));
  EXPECT_FALSE(apFileFinder::check_filter_character_valid('|'));
  // Only asks for a non-empty string: x passes without any such file having been made.
  EXPECT_TRUE(apFileFinder::check_path_valid("x"));
  EXPECT_FALSE(apFileFinder::check_path_valid(""));
  EXPECT_FALSE(apFileFinder::check_path_valid(utString()));
}

}  // namespace
