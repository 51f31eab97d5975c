#include "compat/file/windowed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"

namespace {

using qvfile::WindowedFile;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

TEST(WindowedFile, OpensAFileOrSaysWhyNot) {
  qvtest::TempFolder folder;
  const auto empty = folder.Path() / "empty.cut";
  std::ofstream(empty, std::ios::binary);
  const auto fifo = folder.Path() / "fifo.cut";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    WindowedFile::Status status;
    int error;
  } const cases[] = {
      {empty, WindowedFile::Status::kNothingToRead, 0},
      {folder.Path(), WindowedFile::Status::kNothingToRead, 0},
      {folder.Path() / "missing.cut", WindowedFile::Status::kCannotOpen, ENOENT},
      // Never read, and opening them waits for nothing.
      {fifo, WindowedFile::Status::kNotRegularFile, 0},
      {"/dev/zero", WindowedFile::Status::kNotRegularFile, 0},
      {"/proc/self/status", WindowedFile::Status::kNotRegularFile, 0},
  };
  for (const Case& c : cases) {
    WindowedFile file;
    EXPECT_EQ(file.Open(c.path), c.status) << c.path;
    EXPECT_FALSE(file.IsOpen()) << c.path;
    EXPECT_TRUE(file.Bytes().empty()) << c.path;
    EXPECT_EQ(file.SystemError(), c.error) << c.path;
    EXPECT_FALSE(file.Ensure(0, 1)) << c.path;
  }
}

// Wherever the reader asks, forward, back or far ahead, the bytes asked for
// are the file's; pages the window left read as zero, never fault.
TEST(WindowedFile, EnsuredBytesAreTheFilesWhereverAsked) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "large.cut";
  const std::string bytes = Pattern((9 << 20) + 123);
  std::ofstream(path, std::ios::binary) << bytes;

  WindowedFile file;
  ASSERT_EQ(file.Open(path), WindowedFile::Status::kOpen);
  ASSERT_EQ(file.Bytes().size(), bytes.size());
  const std::size_t steps[][2] = {
      {0, 1},  {100, 5000},       {(1 << 20) - 3, 10}, {3 << 20, 1 << 20}, {8 << 20, 4096}, {bytes.size() - 7, 100},
      {0, 64}, {bytes.size(), 1}, {5000, 3 << 20}};
  for (const auto& step : steps) {
    ASSERT_TRUE(file.Ensure(step[0], step[1])) << step[0];
    const std::size_t length = std::min(step[1], bytes.size() - step[0]);
    EXPECT_EQ(file.Bytes().substr(step[0], length), std::string_view(bytes).substr(step[0], length)) << step[0];
    EXPECT_LE(file.WindowBegin(), step[0]);
    EXPECT_GE(file.WindowEnd(), step[0] + length);
  }
  // Read from the start to the end, the window trails by a few megabytes.
  for (std::size_t offset = 0; offset < bytes.size(); offset += 4096) ASSERT_TRUE(file.Ensure(offset, 4096));
  EXPECT_GT(file.WindowBegin(), 0U);
  EXPECT_LE(file.WindowEnd() - file.WindowBegin(), std::size_t{8} << 20);
  EXPECT_EQ(file.Bytes()[0], '\0');
}

TEST(WindowedFile, AFileShortenedWhileReadFailsItsNextRead) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "shrinks.cut";
  const std::string bytes = Pattern(3 << 20);
  std::ofstream(path, std::ios::binary) << bytes;

  WindowedFile file;
  ASSERT_EQ(file.Open(path), WindowedFile::Status::kOpen);
  ASSERT_TRUE(file.Ensure(0, 100));
  std::filesystem::resize_file(path, 100000);
  // What the window holds stays readable; beyond it, the shortened file says so.
  EXPECT_TRUE(file.Ensure(50, 1000));
  EXPECT_FALSE(file.Ensure(2 << 20, 100));
  EXPECT_EQ(file.GetFailure(), WindowedFile::Failure::kShortened);
  // Once failed, always failed: no half-read window is offered.
  EXPECT_FALSE(file.Ensure(0, 1));
  EXPECT_EQ(file.Bytes()[(2 << 20) + 10], '\0');
  file.Close();
  EXPECT_EQ(file.GetStatus(), WindowedFile::Status::kClosed);
  EXPECT_EQ(file.GetFailure(), WindowedFile::Failure::kNone);
}

// A reader's file written, replaced or renamed since it was opened is no
// longer the one read; one only read is.
TEST(WindowedFile, TellsAFileChangedSinceItWasOpened) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "part.cut";
  const std::string bytes = Pattern(100000);
  const struct {
    const char* what;
    void (*change)(const std::filesystem::path& path, const std::string& bytes);
    bool unchanged;
  } cases[] = {
      {"read only", [](const std::filesystem::path&, const std::string&) {}, true},
      {"rewritten in place, same length and bytes",
       [](const std::filesystem::path& p, const std::string& b) {
         const int fd = ::open(p.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, b.data(), 10, 0), 10);
         // The same second and nanosecond are possible on a coarse clock.
         const struct timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
         ::futimens(fd, later);
         ::close(fd);
       },
       false},
      {"grown", [](const std::filesystem::path& p, const std::string&) { std::ofstream(p, std::ios::app) << "x"; },
       false},
      {"replaced by another file",
       [](const std::filesystem::path& p, const std::string& b) {
         const auto other = p.parent_path() / "other.cut";
         std::ofstream(other, std::ios::binary) << b;
         std::filesystem::rename(other, p);
       },
       false},
      {"removed", [](const std::filesystem::path& p, const std::string&) { std::filesystem::remove(p); }, false},
  };
  // An empty file too: it may be one cut short to be written again.
  for (const std::string& opened : {bytes, std::string()}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (opened.empty() ? ", opened empty" : ""));
      std::ofstream(path, std::ios::binary) << opened;
      WindowedFile file;
      if (opened.empty()) {
        ASSERT_EQ(file.Open(path), WindowedFile::Status::kNothingToRead);
      } else {
        ASSERT_EQ(file.Open(path), WindowedFile::Status::kOpen);
        ASSERT_TRUE(file.Ensure(0, bytes.size()));
      }
      c.change(path, bytes);
      EXPECT_EQ(file.UnchangedSinceOpen(), c.unchanged);
    }
  }
}

// After a failed reading: a file written a moment later (an editor between
// two of its writes) is told as changed; one that holds still is not.
TEST(WindowedFile, AFileWrittenAMomentAfterAFailedReadingIsChanged) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "part.cut";
  for (const bool writtenAgain : {true, false}) {
    SCOPED_TRACE(writtenAgain ? "written again" : "holds still");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "half";
    WindowedFile file;
    ASSERT_EQ(file.Open(path), WindowedFile::Status::kOpen);
    std::thread editor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (writtenAgain) std::ofstream(path, std::ios::binary | std::ios::app) << " and the rest";
    });
    EXPECT_EQ(file.ChangedOnAWatch(), writtenAgain);
    editor.join();
  }
}

// Walking backwards, each read ends where the last began.
TEST(WindowedFile, BytesBeforeAnOffsetAreReadOnceEach) {
  qvtest::TempFolder folder;
  const auto path = folder.Path() / "large.cut";
  const std::string bytes = Pattern((5 << 20) + 77);
  std::ofstream(path, std::ios::binary) << bytes;
  WindowedFile file;
  ASSERT_EQ(file.Open(path), WindowedFile::Status::kOpen);
  std::size_t offset = bytes.size();
  int reads = 0;
  while (offset > 0) {
    ASSERT_TRUE(file.EnsureBefore(offset));
    ASSERT_LT(file.WindowBegin(), offset);
    ASSERT_GE(file.WindowEnd(), offset);
    EXPECT_EQ(std::string_view(file.Bytes().data() + file.WindowBegin(), offset - file.WindowBegin()),
              std::string_view(bytes).substr(file.WindowBegin(), offset - file.WindowBegin()));
    offset = file.WindowBegin();
    ++reads;
  }
  EXPECT_LE(reads, 7);  // a mebibyte a read
}

}  // namespace
