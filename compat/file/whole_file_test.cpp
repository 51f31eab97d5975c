/*
 * Runs ReadWholeFile on real paths in a temporary folder, first while they hold still, then
 * against a second thread that keeps writing. The still cases pin the outcome, errno and bytes for
 * each kind of path. The two races share only the file and an atomic flag with their writer, and
 * read repeatedly because one reading may miss the overlap. The flag must be set before the join,
 * or the writer would never end.
 */
#include "compat/file/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using qvfile::ReadWholeFile;
using qvfile::WholeFile;

TEST(WholeFile, ReadsAWholeRegularFileOrSaysWhyNot) {
  qvtest::TempFolder folder;
  const fs::path full = folder.Path() / "full.qvopt";
  // The length 9 (3 + 1 + 1 + 4) is given because the literal holds a NUL; without it the string
  // would end after "<a>". The NUL and the byte above 0x7F show that content is taken as raw
  // bytes.
  std::ofstream(full, std::ios::binary) << std::string("<a>\0\x81</a>", 9);
  std::ofstream(folder.Path() / "empty.mat", std::ios::binary);
  ASSERT_EQ(::mkfifo((folder.Path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("full.qvopt", folder.Path() / "link");

  const WholeFile read = ReadWholeFile(full);
  EXPECT_EQ(read.outcome, WholeFile::Outcome::kRead);
  EXPECT_EQ(read.bytes, std::string("<a>\0\x81</a>", 9));

  struct Case {
    fs::path path;
    qvfile::LinkAtName link;
    WholeFile::Outcome outcome;
    int error;
  } const cases[] = {
      {folder.Path() / "empty.mat", qvfile::LinkAtName::kFollowed, WholeFile::Outcome::kRead, 0},
      {folder.Path() / "link", qvfile::LinkAtName::kFollowed, WholeFile::Outcome::kRead, 0},
      {folder.Path() / "link", qvfile::LinkAtName::kRefused, WholeFile::Outcome::kCannotOpen, ELOOP},
      {folder.Path(), qvfile::LinkAtName::kFollowed, WholeFile::Outcome::kFolder, 0},
      // Opened without waiting for a writer.
      {folder.Path() / "fifo", qvfile::LinkAtName::kFollowed, WholeFile::Outcome::kNotRegular, 0},
      {"/dev/zero", qvfile::LinkAtName::kFollowed, WholeFile::Outcome::kNotRegular, 0},
      {"/proc/self/status", qvfile::LinkAtName::kFollowed, WholeFile::Outcome::kNotRegular, 0},
      {folder.Path() / "missing", qvfile::LinkAtName::kFollowed, WholeFile::Outcome::kCannotOpen, ENOENT},
  };
  for (const Case& c : cases) {
    const WholeFile file = ReadWholeFile(c.path, c.link);
    EXPECT_EQ(file.outcome, c.outcome) << c.path;
    EXPECT_EQ(file.error, c.error) << c.path;
    // Of the paths read successfully, only the link has bytes to give; a failed outcome must leave
    // none behind.
    if (c.outcome != WholeFile::Outcome::kRead || c.path.filename() == "empty.mat") {
      EXPECT_TRUE(file.bytes.empty()) << c.path;
    }
  }
}

// An editor saving the file (cut to nothing, then written again) while it
// is read: never a signal, never half a file passed off as the file.
TEST(WholeFile, AFileCutShortAndWrittenAgainWhileReadIsToldAsChanged) {
  qvtest::TempFolder folder;
  const fs::path file = folder.Path() / "big.qvopt";
  const std::string content(8 << 20, 'x');
  std::ofstream(file, std::ios::binary) << content;
  std::atomic<bool> done{false};
  std::thread editor([&] {
    while (!done) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) continue;
      for (std::size_t at = 0; at < content.size();) {
        // At most 64 KiB a write, so one save of 8 MiB takes at least 128 writes and leaves many
        // partial lengths for the reader to meet.
        const ssize_t n = ::write(fd, content.data() + at, std::min<std::size_t>(content.size() - at, 1 << 16));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(fd);
    }
  });
  int changed = 0;
  for (int i = 0; i < 200; ++i) {
    const WholeFile read = ReadWholeFile(file);
    if (read.outcome == WholeFile::Outcome::kChanged) {
      ++changed;
      EXPECT_TRUE(read.bytes.empty());
    } else {
      // Read while no write came: the file as it stood, the part saved so far.
      ASSERT_EQ(read.outcome, WholeFile::Outcome::kRead);
      EXPECT_LE(read.bytes.size(), content.size());
      // A prefix of any length is all 'x', so this catches foreign bytes, such as zero filling
      // left from the buffer's resize.
      EXPECT_EQ(read.bytes.find_first_not_of('x'), std::string::npos);
    }
  }
  done = true;
  editor.join();
  // Without one change seen in the 200 readings, the loop would have passed without testing the
  // race.
  EXPECT_GT(changed, 0);
}

// For the initial 1 MiB the reader asks for 1048577 bytes. An append during the read fills that
// extra byte, and a later one shows in the closing fstat; either gives kChanged.
TEST(WholeFile, AFileThatGrowsWhileReadIsToldAsChanged) {
  qvtest::TempFolder folder;
  const fs::path file = folder.Path() / "log.mat";
  std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'T');
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    while (!done) out << std::string(4096, 'R') << std::flush;
  });
  bool changed = false;
  for (int i = 0; i < 200 && !changed; ++i) changed = ReadWholeFile(file).outcome == WholeFile::Outcome::kChanged;
  done = true;
  writer.join();
  EXPECT_TRUE(changed);
}

}  // namespace
