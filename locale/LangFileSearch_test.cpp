/*
 * Checks the search helpers, the string functions on tables of cases and the file functions on
 * real files in a temporary folder. The module test compares with what the system reports about
 * the running program.
 */
#include "locale/LangFileSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "locale/testing/LocaleTestSupport.h"

namespace {

// A text without any ';' still gives one piece, even when it is empty, and the non-ASCII Ü has to
// come through unchanged.
TEST(SplitPrefixes, TrimsLowersAndKeepsEmptyPieces) {
  struct Case {
    std::string_view text;
    std::vector<std::string> prefixes;
  };
  const Case cases[] = {
      {"Quorvel", {"quorvel"}},      {" Quorvel ; MACHINE\t", {"quorvel", "machine"}},
      {"a;;b;", {"a", "", "b", ""}}, {"", {""}},
      {"Ünïcode", {"Ünïcode"}},  // ASCII letters only
  };
  for (const Case& c : cases) EXPECT_EQ(SplitPrefixes(c.text), c.prefixes) << c.text;
}

TEST(TrimBlanks, BothEnds) {
  EXPECT_EQ(TrimBlanks(" \t quorvel \r\n"), "quorvel");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  EXPECT_EQ(TrimBlanks("a b"), "a b");
}

// Each test gets a fixture object of its own and so a folder object of its own; In turns a bare
// name into a full path there.
class FileSearchTest : public ::testing::Test {
 protected:
  std::string In(const char* name) const { return (folder_.Path() / name).string(); }
  qvtest::TempFolder folder_;
};

// Covers names that exist but do not count: a folder, a pipe and a file without read permission.
TEST_F(FileSearchTest, OnlyReadableRegularFilesExist) {
  qvtest::WriteTextFile(In("quorveldeu.po"), "x");
  std::filesystem::create_directories(In("folder.po"));
  EXPECT_TRUE(FileExists(In("quorveldeu.po")));
  EXPECT_FALSE(FileExists(In("folder.po")));
  EXPECT_FALSE(FileExists(In("missing.po")));
  // Nothing ever writes to this pipe, so a blocking open would hang the test instead of failing
  // it.
  ASSERT_EQ(::mkfifo(In("pipedeu.po").c_str(), 0600), 0);
  EXPECT_FALSE(FileExists(In("pipedeu.po")));  // and returns at once
  if (::geteuid() != 0) {                      // root reads everything
    qvtest::WriteTextFile(In("locked.po"), "x");
    ::chmod(In("locked.po").c_str(), 0);
    EXPECT_FALSE(FileExists(In("locked.po")));
  }
}

// The two spellings of twodeu.po need a file system that tells case apart. Asked for exactly, the
// lower-case file is found; TWODEU.PO matches neither exactly and gets Twodeu.po, because 'T'
// sorts before 't'.
TEST_F(FileSearchTest, NamesMatchWithoutRegardToCase) {
  qvtest::WriteTextFile(In("quorveldeu.po"), "x");
  qvtest::WriteTextFile(In("Machinedeu.PO"), "x");
  qvtest::WriteTextFile(In("Twodeu.po"), "x");
  qvtest::WriteTextFile(In("twodeu.po"), "x");
  // Matches DIRdeu.po apart from case, but as a folder it must not be returned.
  std::filesystem::create_directories(In("dirdeu.po"));
  struct Case {
    const char* asked;
    const char* found;  // null: none
  };
  const Case cases[] = {
      {"quorveldeu.po", "quorveldeu.po"}, {"Quorveldeu.po", "quorveldeu.po"}, {"machinedeu.po", "Machinedeu.PO"},
      {"twodeu.po", "twodeu.po"},         {"TWODEU.PO", "Twodeu.po"},         {"DIRdeu.po", nullptr},
      {"quorvelrus.po", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = ExistingFileName(In(c.asked));
    if (c.found) EXPECT_EQ(found, In(c.found)) << c.asked;
    else
      EXPECT_EQ(found, std::nullopt) << c.asked;
  }
  // The folder cannot be listed at all, which has to end in no result and not in an exception.
  EXPECT_EQ(ExistingFileName(In("missing-folder/quorveldeu.po")), std::nullopt);
}

// Id 0 must lead to the running executable, whose path is read independently from /proc. The
// ASSERT guards the dereferences that follow.
TEST(GetModuleFolder, TheMainProgramAndUnknownModules) {
  const auto main = GetModuleFolder(0);
  ASSERT_TRUE(main);
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(main->folder, exe.parent_path().string() + "/");
  EXPECT_EQ(main->baseName, exe.stem().string());
  EXPECT_EQ(GetModuleFolder(99999), std::nullopt);
}

}  // namespace
