// Which files of a folder a directory run takes, in which order, and where
// each one's NC file goes.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "batch/qvlInputFolder.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

TEST(InputFolder, TakesRegularFilesWithTheThreeExtensionsSortedByName) {
  qvtest::TempFolder folder;
  const fs::path in = folder.Path();
  for (const char* name : {"p3.cxm", "p1.cut", "p2.XML", "x.y.cut", "b.xml", "notes.txt", "noext", ".cut", "a.cut.bak"})
    Touch(in / name);
  fs::create_directory(in / "sub.cut");                         // a folder is not an input file
  ::mkfifo((in / "fifo.cut").c_str(), 0666);                    // nor a FIFO
  fs::create_symlink(in / "missing.cut", in / "dangling.cut");  // a link is named, never followed,
  fs::create_symlink(in / "p1.cut", in / "link.cut");           // wherever it leads
  fs::create_directory_symlink(in / "sub.cut", in / "tosub.cut");

  const auto entries = ListInputFiles(qvtext::Utf8ToUtf16(in.string()));
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(*entries, (std::vector<qvlInputEntry>{{u"b.xml", false},
                                                  {u"dangling.cut", true},
                                                  {u"link.cut", true},
                                                  {u"p1.cut", false},
                                                  {u"p3.cxm", false},
                                                  {u"tosub.cut", true},
                                                  {u"x.y.cut", false}}));
}

// Names are bytes: two names that differ only in bytes that are no UTF-8,
// and a name with U+FFFD where they have those bytes, are three files, each
// listed as itself.
TEST(InputFolder, NamesThatAreNoUtf8StayThemselves) {
  qvtest::TempFolder folder;
  const fs::path in = folder.Path();
  const std::string names[] = {"d\xFCse.cut", "d\xF6se.cut", "d\xEF\xBF\xBDse.cut"};
  for (const std::string& name : names) Touch(in / name);
  const auto entries = ListInputFiles(qvtext::PathToUtf16(in.native()));
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 3u);
  std::vector<std::string> listed;
  for (const qvlInputEntry& entry : *entries) listed.push_back(qvtext::PathToBytes(entry.name).value_or("?"));
  EXPECT_EQ(listed, (std::vector<std::string>{names[2], names[1], names[0]}));  // by their bytes
}

// In a folder others may write to, another user's regular file is an input
// like any (its maker could read it); their link is named and skipped,
// whoever it leads to.
TEST(InputFolder, AnotherUsersFileIsAnInputAndTheirLinkIsNot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to give files to another user";
  qvtest::TempFolder folder;
  const fs::path in = folder.Path();
  ::chmod(in.c_str(), 0777);
  Touch(in / "theirs.cut");
  ASSERT_EQ(::chown((in / "theirs.cut").c_str(), 65534, 65534), 0);
  fs::create_symlink("/etc/shadow", in / "shadow.cut");
  ASSERT_EQ(::lchown((in / "shadow.cut").c_str(), 65534, 65534), 0);
  const auto entries = ListInputFiles(qvtext::PathToUtf16(in.native()));
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(*entries, (std::vector<qvlInputEntry>{{u"shadow.cut", true}, {u"theirs.cut", false}}));
}

TEST(InputFolder, EmptyAndMissingFoldersDiffer) {
  qvtest::TempFolder folder;
  const std::u16string path = qvtext::Utf8ToUtf16(folder.Path().string());
  const auto empty = ListInputFiles(path);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(ListInputFiles(path + u"/missing").has_value());
  Touch(folder.Path() / "file.cut");
  EXPECT_FALSE(ListInputFiles(path + u"/file.cut").has_value());
}

TEST(InputFolder, ExtensionsCompareWithCase) {
  for (const char16_t* name : {u"p1.cut", u"p3.cxm", u"b.xml", u"x.y.cut"})
    EXPECT_TRUE(IsInputFileName(name)) << qvtext::Utf16ToUtf8(name);
  for (const char16_t* name : {u"p2.XML", u"p.CUT", u"p.Cxm", u".cut", u"cut", u"p.cut.tap", u""})
    EXPECT_FALSE(IsInputFileName(name)) << qvtext::Utf16ToUtf8(name);
}

TEST(InputFolder, OutputTakesTheNameUpToItsLastDot) {
  EXPECT_EQ(OutputFileInFolder(u"/out", u"x.y.cut"), u"/out/x.y.tap");
  EXPECT_EQ(OutputFileInFolder(u"/out/", u"p1.cut"), u"/out/p1.tap");
  EXPECT_EQ(FileInFolder(u"/in/", u"p1.cut"), u"/in/p1.cut");
  EXPECT_EQ(FileInFolder(u"/in", u"p1.cut"), u"/in/p1.cut");
}

}  // namespace
