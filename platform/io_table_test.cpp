/*
 * Tests the replaceable table of file functions through its exported wrappers: the defaults on a
 * real temporary file, the refusal of incomplete tables, and the behaviour of optional entries
 * left null. The table is global, so the fixture copies each entry when it is constructed and
 * writes it back after the test. The fakes touch no file; RecordingOpen stores its flags and mode
 * in globals, which the tests read to see what the wrappers passed on.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "platform/sysport.h"

namespace {

// Keeps the whole table and puts it back after each test.
class IoTableTest : public ::testing::Test {
 protected:
  // Assigns the entries directly, because ap_iowrap_set_io_functions would refuse the default
  // table for its null ap_the_alt_handles.
  void TearDown() override {
    ap_the_open_func = open_;
    ap_the_read_func = read_;
    ap_the_write_func = write_;
    ap_the_stat_func = stat_;
    ap_the_close_func = close_;
    ap_the_tell_func = tell_;
    ap_the_lseek_func = lseek_;
    ap_the_truncate_func = truncate_;
    ap_the_commit_func = commit_;
    ap_the_unlink_func = unlink_;
    ap_the_chmod_func = chmod_;
    ap_the_isatty_func = isatty_;
    ap_the_alt_handles = alt_;
  }
  ap_open_func open_ = ap_the_open_func;
  ap_read_func read_ = ap_the_read_func;
  ap_write_func write_ = ap_the_write_func;
  ap_stat_func stat_ = ap_the_stat_func;
  ap_close_func close_ = ap_the_close_func;
  ap_tell_func tell_ = ap_the_tell_func;
  ap_lseek_func lseek_ = ap_the_lseek_func;
  ap_truncate_func truncate_ = ap_the_truncate_func;
  ap_commit_func commit_ = ap_the_commit_func;
  ap_unlink_func unlink_ = ap_the_unlink_func;
  ap_chmod_func chmod_ = ap_the_chmod_func;
  ap_isatty_func isatty_ = ap_the_isatty_func;
  ap_alt_handles_func alt_ = ap_the_alt_handles;
};

// Start at -1, which neither the flags nor the modes used here equal.
int g_open_flags = -1, g_open_mode = -1;
// Reads the mode whatever the flags are, which is valid only because ap_open2 and ap_open3 both
// pass a third argument. The result 77 shows that the call arrived here.
int RecordingOpen(const char*, int flags, ...) {
  va_list args;
  va_start(args, flags);
  g_open_mode = va_arg(args, int);
  va_end(args);
  g_open_flags = flags;
  return 77;
}
int FakeRead(int, void*, unsigned) { return 0; }
int FakeWrite(int, const void*, unsigned) { return 0; }
int FakeStat(const char*, struct stat*) { return 0; }
int FakeClose(int) { return 0; }
long FakeTell(int) { return 0; }
long FakeLseek(int, long, int) { return 0; }
int FakeUnlink(const char*) { return 0; }
// Returns 5 to differ from the 0 that ap_iowrap_alt_handles gives for a null entry.
int FakeAlt() { return 5; }

// Follows one file through the wrappers: five bytes written, a seek to 1, two bytes read as "el",
// then a cut to 3 that the later stat must report.
TEST_F(IoTableTest, DefaultsReachTheCLibrary) {
  qvtest::TempFolder folder;
  std::string path = (folder.Path() / "f").string();
  int fd = ap_open3(path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ap_write(fd, "hello", 5), 5);
  EXPECT_EQ(ap_tell(fd), 5);
  EXPECT_EQ(ap_lseek(fd, 1, SEEK_SET), 1);
  // Zeroed so that the two bytes read are followed by a terminator for the string comparison.
  char buffer[8] = {};
  EXPECT_EQ(ap_read(fd, buffer, 2), 2);
  EXPECT_STREQ(buffer, "el");
  EXPECT_EQ(ap_truncate(fd, 3), 0);
  EXPECT_EQ(ap_commit(fd), 0);
  EXPECT_EQ(ap_isatty(fd), 0);
  EXPECT_EQ(ap_close(fd), 0);
  struct stat status {};
  EXPECT_EQ(ap_stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 3);
  EXPECT_EQ(ap_chmod(path.c_str(), 0400), 0);
  EXPECT_EQ(ap_unlink(path.c_str()), 0);
  // Cleared so that ENOENT can only come from the open below, which fails because the file was
  // just removed.
  errno = 0;
  EXPECT_EQ(ap_open2(path.c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(ap_iowrap_alt_handles(), 0);
  EXPECT_EQ(ap_default_commit(3), 0);
}

TEST_F(IoTableTest, ReplacementNeedsEveryRequiredEntry) {
  // Each required entry in turn left null: refused, the table unchanged.
  for (int missing = 0; missing < 9; ++missing) {
    // The index runs over the nine required entries; the four optional ones are null in each
    // round, so only the missing entry causes the refusal.
    int result = ap_iowrap_set_io_functions(
        missing == 0 ? nullptr : RecordingOpen, missing == 1 ? nullptr : FakeRead, missing == 2 ? nullptr : FakeWrite,
        missing == 3 ? nullptr : FakeStat, missing == 4 ? nullptr : FakeClose, missing == 5 ? nullptr : FakeTell,
        missing == 6 ? nullptr : FakeLseek, nullptr, nullptr, missing == 7 ? nullptr : FakeUnlink, nullptr, nullptr,
        missing == 8 ? nullptr : FakeAlt);
    EXPECT_EQ(result, 0) << missing;
    // Open is the first entry stored and alt handles the last, so these two show that the stores
    // never began.
    EXPECT_EQ(ap_the_open_func, open_);
    EXPECT_EQ(ap_the_alt_handles, nullptr);
  }
}

TEST_F(IoTableTest, OptionalEntriesMayBeNull) {
  ASSERT_EQ(ap_iowrap_set_io_functions(RecordingOpen, FakeRead, FakeWrite, FakeStat, FakeClose, FakeTell, FakeLseek,
                                       nullptr, nullptr, FakeUnlink, nullptr, nullptr, FakeAlt),
            1);
  // The errno reset ensures that ENOSYS comes from the null truncate entry and not from an earlier
  // call.
  errno = 0;
  EXPECT_EQ(ap_truncate(3, 0), -1);
  EXPECT_EQ(errno, ENOSYS);
  errno = 0;
  EXPECT_EQ(ap_chmod("x", 0600), -1);
  EXPECT_EQ(errno, ENOSYS);
  // Unlike truncate and chmod, a null commit or isatty entry is no error and answers 0.
  EXPECT_EQ(ap_commit(3), 0);
  EXPECT_EQ(ap_isatty(0), 0);
  EXPECT_EQ(ap_iowrap_alt_handles(), 5);
  EXPECT_EQ(ap_open2("p", O_WRONLY), 77);
  EXPECT_EQ(g_open_flags, O_WRONLY);
  // ap_open2 has no mode parameter, so the recorded 0 is the one it adds itself.
  EXPECT_EQ(g_open_mode, 0);
  EXPECT_EQ(ap_open3("p", O_RDONLY, 0644), 77);
  EXPECT_EQ(g_open_mode, 0644);
}

}  // namespace
