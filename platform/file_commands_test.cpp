/*
 * Drives the file commands against real files in a temporary folder and checks the errors they
 * hand back and what is left on disk. The fixture gives a test one file, one folder and one path
 * that does not exist. Stat wraps the C status call, while Commands sends a call through either
 * the C or the gfortran form, so both meet the same expectations. Many cases turn on the two
 * lengths given for a path, its text field's size and the explicit length, and on tree removal
 * refusing links and bare dots.
 */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "platform/sysport.h"
#include "platform/sysport_detail.h"

namespace fs = std::filesystem;

namespace {

struct Status {
  // Starting values that fcusta does not produce itself: kind comes back as 1, 0 or -1, so a -9
  // left over means the call failed before filling it.
  int error = -1, kind = -9, identity[2] = {0, 0};
};

// Takes the two lengths apart from the string, so a test can make them disagree with each other
// and with the real path.
Status Stat(const std::string& path, int text_length, int length) {
  Status s;
  fcusta(path.c_str(), text_length, &length, s.identity, &s.kind, &s.error);
  return s;
}

Status Stat(const std::string& path) {
  return Stat(path, static_cast<int>(path.size()), static_cast<int>(path.size()));
}

class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(file_) << "x";
    fs::create_directory(folder_);
  }
  // Members are initialized in the order they are declared, so temp_ must stay ahead of the paths
  // built from it.
  qvtest::TempFolder temp_;
  std::string file_ = (temp_.Path() / "file.cut").string();
  std::string folder_ = (temp_.Path() / "sub").string();
  std::string missing_ = (temp_.Path() / "missing").string();
};

TEST_F(FileCommandsTest, StatusKinds) {
  Status f = Stat(file_), d = Stat(folder_), m = Stat(missing_);
  EXPECT_EQ(f.error, 0);
  EXPECT_EQ(f.kind, 1);
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(f.identity[0], static_cast<int>(st.st_dev & 0xFFFF));
  EXPECT_EQ(f.identity[1], static_cast<int>(st.st_ino & 0xFFFF));
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(d.kind, 0);
  EXPECT_EQ(m.error, ENOENT);
  // A character device is neither a regular file nor a folder, which gives the third kind, -1.
  EXPECT_EQ(Stat("/dev/null").kind, -1);
}

TEST_F(FileCommandsTest, PathLengthsAreCutToTheField) {
  // The file's path followed by more text: the explicit length picks the path.
  std::string padded = file_ + "   trailing";
  int n = static_cast<int>(file_.size());
  EXPECT_EQ(Stat(padded, static_cast<int>(padded.size()), n).error, 0);
  // An explicit length beyond a shorter text is cut to the text: "file.cu" is missing.
  EXPECT_EQ(Stat(padded, n - 1, n + 50).error, ENOENT);
  // A text of length 0 is empty, whatever the explicit length says.
  EXPECT_EQ(Stat(padded, 0, n).error, ENOENT);
  // Negative lengths count as 0: the empty path does not exist.
  EXPECT_EQ(Stat(padded, static_cast<int>(padded.size()), -7).error, ENOENT);
  EXPECT_EQ(Stat(padded, -1, n).error, ENOENT);
}

// The file commands in either form, on a text field of `field` bytes with
// the explicit length of the whole path.
struct Commands {
  // Chooses the entry: the gfortran form takes the field size by value as a last size_t, the C
  // form as an int right after the path.
  bool fortran;
  size_t field;

  int Stat(const std::string& path) const {
    int n = Length(path), identity[2] = {}, kind = -9, error = -1;
    if (fortran) fcusta_(path.c_str(), &n, identity, &kind, &error, field);
    else
      fcusta(path.c_str(), static_cast<int>(field), &n, identity, &kind, &error);
    return error;
  }
  int MakeFolder(const std::string& path) const {
    int n = Length(path), error = -1;
    if (fortran) fcumkd_(path.c_str(), &n, &error, field);
    else
      fcumkd(path.c_str(), static_cast<int>(field), &n, &error);
    return error;
  }
  int DeleteFile(const std::string& path) const {
    // A nonzero is_file selects unlink; with 0 the same entry would call rmdir.
    int n = Length(path), is_file = 1, error = -1;
    if (fortran) fcudel_(path.c_str(), &n, &is_file, &error, field);
    else
      fcudel(path.c_str(), static_cast<int>(field), &n, &is_file, &error);
    return error;
  }
  int RemoveTree(const std::string& path) const {
    // The result here is 0 for removed and 1 for refused or failed, not a C error number as in the
    // other commands.
    int n = Length(path), result = -1;
    if (fortran) fcuddl_(path.c_str(), &n, &result, field);
    else
      fcuddl(path.c_str(), static_cast<int>(field), &n, &result);
    return result;
  }
  int Date(const std::string& path) const {
    int n = Length(path), which = 2, date[7] = {}, error = -1;
    if (fortran) fcudat_(path.c_str(), &n, &which, date, &error, field);
    else
      fcudat(path.c_str(), static_cast<int>(field), &n, &which, date, &error);
    return error;
  }
  int DateClass(const std::string& path) const {
    // fcdate ignores the argument that receives unused. The which of 2 has to be valid, because
    // any value but 1 or 2 yields class -1 before the path is looked at.
    int n = Length(path), unused = 0, which = 2, date[7] = {}, error_class = -9;
    if (fortran) fcdate_(path.c_str(), &n, &unused, &which, date, &error_class, field);
    else
      fcdate(path.c_str(), static_cast<int>(field), &n, &unused, &which, date, &error_class);
    return error_class;
  }
  static int Length(const std::string& path) { return static_cast<int>(path.size()); }
};

// A field of length 0 (Fortran's s(1:0)) is empty: the bytes that follow it
// in memory, here a whole path with its explicit length, are never read.
TEST_F(FileCommandsTest, AnEmptyFieldNamesNoFile) {
  const std::string made = (temp_.Path() / "made").string();
  for (bool fortran : {false, true}) {
    SCOPED_TRACE(fortran ? "gfortran form" : "C form");
    const Commands empty{fortran, 0};
    EXPECT_EQ(empty.Stat(file_), ENOENT);
    EXPECT_EQ(empty.MakeFolder(made), ENOENT);
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(empty.DeleteFile(file_), ENOENT);
    EXPECT_TRUE(fs::exists(file_));
    // The empty path passes the comparison of written and normal form, since neither can be
    // statted, and is then refused by may_remove_tree.
    EXPECT_NE(empty.RemoveTree(folder_), 0);
    EXPECT_TRUE(fs::exists(folder_));
    EXPECT_EQ(empty.Date(file_), ENOENT);
    EXPECT_EQ(empty.DateClass(file_), 1);  // the class of ENOENT
    // The same calls with the whole field reach the file.
    const Commands whole{fortran, file_.size()};
    // Only reading commands run with the whole field, so the file is still there when the loop
    // comes round for the second form.
    EXPECT_EQ(whole.Stat(file_), 0);
    EXPECT_EQ(whole.Date(file_), 0);
    EXPECT_EQ(whole.DateClass(file_), 0);
  }
}

TEST_F(FileCommandsTest, PathsBeyondTheSystemLimit) {
  // One component of 5000 bytes exceeds both the 255-byte name limit and the 4096-byte path limit
  // of Linux.
  std::string longest = temp_.Path().string() + "/" + std::string(5000, 'a');
  Status s = Stat(longest);
  EXPECT_EQ(s.error, ENAMETOOLONG);
  int error_class = 0, number = 0;
  fcuerr(&s.error, &error_class, &number);
  EXPECT_EQ(error_class, 1);
  EXPECT_EQ(number, 13);
  EXPECT_EQ(accessc(longest.c_str(), static_cast<int>(longest.size()), "r", 1), -1);
}

TEST_F(FileCommandsTest, FoldersAreMadeAndRemoved) {
  std::string made = (temp_.Path() / "made").string();
  int n = static_cast<int>(made.size()), error = -1;
  fcumkd(made.c_str(), n, &n, &error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(fs::is_directory(made));
  // Making a folder that is already there counts as an error, not as success.
  fcumkd(made.c_str(), n, &n, &error);
  EXPECT_EQ(error, EEXIST);

  std::ofstream(made + "/inner") << "y";
  // Passed as is_file, 0 leads to rmdir, which takes empty folders only; the file inside makes it
  // fail and keeps the tree.
  int is_folder = 0;
  fcudel(made.c_str(), n, &n, &is_folder, &error);
  EXPECT_EQ(error, ENOTEMPTY);
  int error_class = 0, number = 0;
  fcuerr(&error, &error_class, &number);
  EXPECT_EQ(error_class, 2);
  EXPECT_EQ(number, 23);

  int is_file = 1;
  int fn = static_cast<int>(file_.size());
  fcudel(file_.c_str(), fn, &fn, &is_file, &error);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(fs::exists(file_));
  fcudel(file_.c_str(), fn, &fn, &is_file, &error);
  EXPECT_EQ(error, ENOENT);
}

TEST_F(FileCommandsTest, TreeRemoval) {
  fs::create_directories(folder_ + "/a/b");
  std::ofstream(folder_ + "/a/b/f") << "z";
  std::ofstream(folder_ + "/g") << "z";
  // A link inside the tree goes, the folder it points at stays.
  fs::create_directory_symlink(temp_.Path() / "kept", folder_ + "/link");
  // The target is made after the link to it, which works because creating a symbolic link does not
  // require its target to exist.
  fs::create_directory(temp_.Path() / "kept");
  std::ofstream((temp_.Path() / "kept" / "k").string()) << "k";
  int n = static_cast<int>(folder_.size()), result = -1;
  fcuddl(folder_.c_str(), n, &n, &result);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_TRUE(fs::exists(temp_.Path() / "kept" / "k"));

  fcuddl(folder_.c_str(), n, &n, &result);  // missing now
  EXPECT_NE(result, 0);
  int fn = static_cast<int>(file_.size());
  // A plain file is no tree: may_remove_tree wants a folder, so the file stays.
  fcuddl(file_.c_str(), fn, &fn, &result);
  EXPECT_NE(result, 0);
  EXPECT_TRUE(fs::exists(file_));
}

TEST_F(FileCommandsTest, TreeRemovalRefusesRootEmptyAndNonFolders) {
  qvtest::EnvironmentGuard env;
  env.Set("QVUNSET", nullptr);
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      {"/", false},   {"//", false},     {"/.", false},   {"/..", false},        {"", false},
      {file_, false}, {missing_, false}, {folder_, true}, {folder_ + "/", true},
  };
  // The guard knows the root by device and inode rather than by spelling, which is how "/." and
  // "/.." are caught along with "/".
  for (const Case& c : cases) EXPECT_EQ(sysport_detail::may_remove_tree(c.path.c_str()), c.allowed) << c.path;
  EXPECT_FALSE(sysport_detail::may_remove_tree(nullptr));
  // "$QVUNSET/" expands to "/": the guard sees the expanded path.
  int n = 0;
  EXPECT_EQ(sysport_detail::command_path("$QVUNSET/", 9, &(n = 9)), "/");
  EXPECT_EQ(sysport_detail::command_path("$QVUNSET//", 10, &(n = 10)), "//");
  fs::create_directory_symlink(folder_, temp_.Path() / "link");
  // lstat looks at the link itself, which is not a folder, although its target is one.
  EXPECT_FALSE(sysport_detail::may_remove_tree((temp_.Path() / "link").c_str()));
}

// "link/", "link/." and "link/sub/.." name the folder the link points at
// (or the link's own folder); the removal must still see the link and
// remove nothing through it.
TEST_F(FileCommandsTest, TreeRemovalNeverFollowsALink) {
  std::ofstream(folder_ + "/inside") << "k";
  fs::create_directory(folder_ + "/sub");
  const std::string link = (temp_.Path() / "link").string();
  fs::create_directory_symlink(folder_, link);
  // Each spelling reduces to the link's own path. For "link/sub/..", the system reaches the target
  // folder and so does the reduced "link", so the two agree on the place; lstat on "link" then
  // finds a link and the removal is refused. The trailing slash has to go first, because lstat on
  // "link/" would follow the link.
  const std::string spellings[] = {
      link,          link + "/",       link + "//",       link + "/.",        link + "/./",
      link + "/.//", link + "/sub/..", link + "/sub/../", link + "/./sub/..", link + "/sub/../.",
  };
  for (const std::string& path : spellings) {
    for (bool fortran : {false, true}) {
      EXPECT_NE((Commands{fortran, path.size()}.RemoveTree(path)), 0) << path;
      EXPECT_TRUE(fs::exists(folder_ + "/inside")) << path;
      EXPECT_TRUE(fs::exists(folder_ + "/sub")) << path;
      EXPECT_TRUE(fs::is_symlink(link)) << path;
    }
  }
  // ".." after a link is the folder above the link's target for the system,
  // the folder holding the link only as written: neither is removed.
  const fs::path holder = temp_.Path() / "holder";
  fs::create_directories(holder / "keep");
  fs::create_directory_symlink(folder_ + "/sub", holder / "inner");
  // As text this reduces to holder, but the system goes through inner to sub and up to folder_.
  // The two places differ, so fcuddl refuses; removing the reduced path would have taken holder
  // and keep with it.
  const std::string upFromLink = (holder / "inner" / "..").string();
  EXPECT_NE((Commands{false, upFromLink.size()}.RemoveTree(upFromLink)), 0);
  EXPECT_TRUE(fs::exists(holder / "keep"));
  EXPECT_TRUE(fs::exists(folder_ + "/inside"));
  // Dots alone name no tree (asked inside a folder of the test's own).
  const fs::path here = fs::current_path();
  fs::create_directories(temp_.Path() / "cwd" / "sub");
  fs::current_path(temp_.Path() / "cwd");
  // These reduce to "." or "..": "sub/.." becomes "." and "../x/.." becomes "..". The check of the
  // last component refuses them before the disk is consulted.
  for (const std::string path : {".", "./", "sub/..", "../x/.."})
    EXPECT_NE((Commands{false, path.size()}.RemoveTree(path)), 0) << path;
  // The current folder belongs to the whole process, so it is put back before anything else runs.
  fs::current_path(here);
  EXPECT_TRUE(fs::exists(temp_.Path() / "cwd" / "sub"));
  // A folder named with a slash or dots at its end goes as it did.
  for (const std::string& named : {folder_ + "/sub/..", folder_ + "/."}) {
    // The previous round removed the whole tree. sub must exist again for "/sub/..", since the
    // system resolves the written path through it and a failed stat would make the two forms
    // disagree.
    fs::create_directories(folder_ + "/sub");
    EXPECT_EQ((Commands{false, named.size()}.RemoveTree(named)), 0) << named;
    EXPECT_FALSE(fs::exists(folder_)) << named;
  }
  const std::string slashed = folder_ + "/";
  fs::create_directories(folder_);
  EXPECT_EQ((Commands{false, slashed.size()}.RemoveTree(slashed)), 0);
  EXPECT_FALSE(fs::exists(folder_));
  // The link now dangles, so fs::exists would say false; is_symlink examines the link itself.
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(FileCommandsTest, FileDates) {
  qvtest::EnvironmentGuard env;
  // Pins the time zone, so the expected hour does not depend on the machine's setting.
  env.Set("TZ", "UTC0");
  // UTIME_OMIT leaves the access time alone; only the modification time, the one which = 2 reads,
  // is set.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};  // 2001-09-09 01:46:40 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
  int n = static_cast<int>(file_.size()), which = 2, error = -1;
  int date[7] = {};
  fcudat(file_.c_str(), n, &n, &which, date, &error);
  EXPECT_EQ(error, 0);
  const int want[7] = {2001, 9, 9, 1, 46, 40, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(date[i], want[i]) << i;
  // The status-change time cannot be set through utimensat, which moves it to the present, so only
  // a lower bound on the year can be checked.
  which = 1;
  fcudat(file_.c_str(), n, &n, &which, date, &error);
  EXPECT_EQ(error, 0);
  EXPECT_GE(date[0], 2020);  // the status-change time: now

  int error_class = 9, unused = 0;
  // An unknown which is refused before the path is used, hence -1 and not class 1, the answer for
  // a missing file.
  which = 3;
  fcdate(missing_.c_str(), n, &n, &unused, &which, date, &error_class);
  EXPECT_EQ(error_class, -1);
  which = 2;
  // An explicit length of 0 is refused as an argument error, even though the field holds an
  // existing path.
  int zero = 0;
  fcdate(file_.c_str(), n, &zero, &unused, &which, date, &error_class);
  EXPECT_EQ(error_class, -1);
  int mn = static_cast<int>(missing_.size());
  fcdate(missing_.c_str(), mn, &mn, &unused, &which, date, &error_class);
  EXPECT_EQ(error_class, 1);
  fcdate(file_.c_str(), n, &n, &unused, &which, date, &error_class);
  EXPECT_EQ(error_class, 0);
}

TEST(FileCommands, ErrorTranslationByName) {
  struct Case {
    int error, error_class, number;
  } cases[] = {
      {0, 0, 0},        {EPERM, 7, 72},   {ENOENT, 1, 11},   {EINTR, 0, 0},         {EIO, 3, 35},
      {EBADF, 1, 32},   {EAGAIN, 9, 91},  {EACCES, 7, 71},   {EBUSY, 8, 84},        {EEXIST, 4, 41},
      {ENODEV, 8, 85},  {ENOTDIR, 1, 13}, {EISDIR, 1, 15},   {EINVAL, 1, 11},       {ENFILE, 9, 92},
      {EMFILE, 3, 38},  {ENOSPC, 8, 82},  {EROFS, 7, 74},    {ENAMETOOLONG, 1, 13}, {ENOTEMPTY, 2, 23},
      {-1000, 20, 140}, {99, 12, 120},    {ENOSYS, 12, 120}, {41, 12, 120},
  };
  for (const Case& c : cases) {
    // The -5 is in no expected row, so an output left unwritten cannot pass for the 0 that success
    // and EINTR give. fcuerr and fcmcer must agree on the class.
    int error_class = -5, number = -5, only_class = -5;
    fcuerr(&c.error, &error_class, &number);
    fcmcer(&c.error, &only_class);
    EXPECT_EQ(error_class, c.error_class) << c.error;
    EXPECT_EQ(number, c.number) << c.error;
    EXPECT_EQ(only_class, c.error_class) << c.error;
  }
}

TEST_F(FileCommandsTest, Access) {
  std::string padded = file_ + "xyz";
  int n = static_cast<int>(file_.size());
  EXPECT_EQ(accessc(padded.c_str(), n, "r", 1), 0);
  EXPECT_EQ(accessc(padded.c_str(), n, "w", 1), 0);
  // Only a leading 'r' or 'w' asks for a permission; other modes, such as the blank here, just
  // test that the path exists.
  EXPECT_EQ(accessc(padded.c_str(), n, " ", 1), 0);
  EXPECT_EQ(accessc(padded.c_str(), n + 1, "e", 1), -1);  // the whole length: "file.cutx"
  EXPECT_EQ(accessc(missing_.c_str(), static_cast<int>(missing_.size()), "x", 1), -1);
  EXPECT_EQ(accessc(padded.c_str(), -3, "r", 1), -1);
  // The gfortran form puts both lengths last, in the order of their texts.
  EXPECT_EQ(accessc_(padded.c_str(), "r", file_.size(), 1), 0);
}

TEST(FileCommands, CommandInterpreter) {
  EXPECT_EQ(g_system("exit 0"), 0);
  EXPECT_EQ(g_system("exit 3"), 3);
  // The shell ends itself by signal 15, which is reported the way shells do, as 128 plus the
  // signal: 143.
  EXPECT_EQ(g_system("kill -TERM $$"), 128 + 15);
  EXPECT_EQ(g_system(nullptr), -1);
}

}  // namespace
