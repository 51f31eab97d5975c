// Which files of a folder a directory run takes, in which order, and where
// each one's NC file goes.
#include <fstream>

#include <gtest/gtest.h>

#include "batch/qvlInputFolder.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

TEST(InputFolder, TakesRegularFilesWithTheThreeExtensionsSortedByName) {
  qvtest::TempFolder folder;
  const fs::path in = folder.Path();
  for (const char* name : {"p3.cxm", "p1.cut", "p2.XML", "x.y.cut", "b.xml", "notes.txt", "noext", ".cut", "a.cut.bak"})
    Touch(in / name);
  fs::create_directory(in / "sub.cut");                       // a folder is not an input file
  fs::create_symlink(in / "missing.cut", in / "dangling.cut");  // nor a link to nothing
  fs::create_symlink(in / "p1.cut", in / "link.cut");           // a link to a file is one

  const auto names = ListInputFiles(qvtext::Utf8ToUtf16(in.string()));
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::u16string>{u"b.xml", u"link.cut", u"p1.cut", u"p3.cxm", u"x.y.cut"}));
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
