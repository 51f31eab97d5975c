// A run's paths name what the system names: a full path made of a given
// one opens the file that open() of the given one opens, links before ".."
// followed, never a file its text names once tidied.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "batch/qvlBatchPaths.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace {

namespace fs = std::filesystem;

// What stat() of a name reaches: the file, or the system's reason.
struct Reached {
  dev_t device = 0;
  ino_t inode = 0;
  int error = 0;
  bool operator==(const Reached&) const = default;
};

Reached ReachedBy(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return {0, 0, errno};
  return {status.st_dev, status.st_ino, 0};
}

// real/part.cut and real/sub/deeper, with lnk -> real/sub; a decoy
// part.cut beside the link, where the text of "lnk/../part.cut" leads.
class FullPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir() / "real/sub/deeper");
    fs::create_directories(dir() / "work");
    std::ofstream(dir() / "real/part.cut") << "real";
    std::ofstream(dir() / "part.cut") << "decoy";
    std::ofstream(dir() / "file") << "a file";
    fs::create_directory_symlink("real/sub", dir() / "lnk");
    fs::create_directory_symlink("../real/sub", dir() / "work/up");
    fs::create_symlink("nowhere", dir() / "dangling");
  }
  const fs::path& dir() const { return folder.Path(); }
  qvtest::TempFolder folder;
};

TEST_F(FullPathTest, NamesWhatOpenOfTheGivenPathOpens) {
  const char* const shapes[] = {
      "lnk/../part.cut",            // ".." after a link: the link's target's parent
      "lnk/deeper/../../part.cut",  // "a/../b" through a link
      "lnk/./../part.cut",
      "lnk//deeper/..//..//part.cut",
      "work/up/../part.cut",  // a link that itself climbs with ".."
      "work/../part.cut",     // no link: the text's answer is the system's
      "real/./part.cut",
      "lnk/.",  // the link's folder, followed
      "lnk/",
      "lnk",                   // the link itself
      "dangling/../part.cut",  // nothing there: no way through
      "missing/../part.cut",
      "file/../part.cut",  // not a folder
      "lnk/../missing.cut",
      "..",
      ".",
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    const std::string given = (dir() / shape).string();
    const std::optional<std::u16string> full = FullPath(qvtext::PathToUtf16(given));
    ASSERT_TRUE(full);
    const std::string bytes = *qvtext::PathToBytes(*full);
    EXPECT_EQ(bytes.front(), '/');
    EXPECT_EQ(ReachedBy(bytes), ReachedBy(given)) << bytes;
    // What a link at the name is stays what it was: the link or the folder it leads to.
    struct stat atGiven {
    }, atFull{};
    if (::lstat(given.c_str(), &atGiven) == 0 && ::lstat(bytes.c_str(), &atFull) == 0) {
      EXPECT_EQ(S_ISLNK(atGiven.st_mode), S_ISLNK(atFull.st_mode)) << bytes;
    }
    // Made full again, it stays itself.
    EXPECT_EQ(FullPath(*full), full);
  }
}

TEST_F(FullPathTest, ARelativePathIsTakenFromTheCurrentFolder) {
  struct CurrentFolder {
    explicit CurrentFolder(const fs::path& to) : before(fs::current_path()) { fs::current_path(to); }
    ~CurrentFolder() { fs::current_path(before); }
    fs::path before;
  } at(dir() / "work");
  for (const char* shape : {"up/../part.cut", "../lnk/../part.cut", "../part.cut", "up/..", "./up"}) {
    SCOPED_TRACE(shape);
    const std::optional<std::u16string> full = FullPath(qvtext::PathToUtf16(shape));
    ASSERT_TRUE(full);
    const std::string bytes = *qvtext::PathToBytes(*full);
    EXPECT_EQ(bytes.front(), '/');
    EXPECT_EQ(ReachedBy(bytes), ReachedBy(shape)) << bytes;
  }
}

TEST(FullPath, KeepsTheBytesOfANameAndRefusesOneNoFileCanHave) {
  // A name in another encoding than UTF-8 stays its bytes.
  const std::u16string latin1 = qvtext::PathToUtf16("/in/d\xFCse.cut");
  EXPECT_EQ(FullPath(latin1), latin1);
  EXPECT_EQ(FullPath(u""), u"");
  EXPECT_FALSE(FullPath(std::u16string(u"/in/a\0b", 7)));
  EXPECT_EQ(FullPath(u"/in/./a.cut"), u"/in/a.cut");
  EXPECT_EQ(FullPath(u"//in//a.cut"), u"/in/a.cut");
  EXPECT_EQ(FullPath(u"/in/"), u"/in/");
  EXPECT_EQ(FullPath(u"/"), u"/");
}

}  // namespace
