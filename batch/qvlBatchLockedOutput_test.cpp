// An earlier NC file made read-only or immutable while a run writes: the
// run's whole NC file cannot take its name. The earlier file stays as it
// was and is said to, and the program says where the whole NC file went.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "pathinput/testing/StreamToolpath.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Compared byte for byte after the run, so it is written in binary mode with its CRLF line ends
// spelled out.
constexpr char kEarlier[] = "%\r\nO1000 (EARLIER PROVEN NC PROGRAM)\r\nM30\r\n%\r\n";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Sets or clears the immutable flag; false where the file system has none.
bool SetImmutable(const fs::path& file, bool on) {
  // Read-only access is enough for the flag ioctls, and an immutable file could not be opened for
  // writing to clear its flag again.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // Only this one bit changes, the file's other flags are written back as read. If reading them
  // failed, the && below skips the write, so a made-up set is never stored.
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

TEST(BatchLockedOutputTest, TheWholeNcFileThatCannotTakeItsNameIsKeptAndSaidWhere) {
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> lock;  // false: cannot be done here
    // A rename over a file depends on its folder's permissions, not on the file's own mode, so the
    // first reason is the program's wording. The second is the system's text for EPERM.
    const char* reason;
  } cases[] = {
      {"made read-only", [](const fs::path& f) { return ::chmod(f.c_str(), 0444) == 0; }, "it is read-only"},
      {"made immutable", [](const fs::path& f) { return ::geteuid() == 0 && SetImmutable(f, true); },
       "Operation not permitted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::TempFolder folder;
    const fs::path& dir = folder.Path();
    // 100000 moves keep the run writing long enough for the lock to land in the middle of it. The
    // temporary stream closes at the end of the statement, so the input is complete before the
    // child starts.
    std::ofstream(dir / "long.cut", std::ios::binary) << trdtest::MovesToolpath(100000).Ascii();
    std::ofstream(dir / "long.tap", std::ios::binary) << kEarlier;
    qvtest::BatchChild run(
        dir, {(fs::path(QV_SOURCE_DIR) / "examples" / "mill3axis.qvopt").string(), "long.cut", "long.tap"});
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The lock has to come after the run has begun its own file. The deadline keeps a run that
    // never begins one from hanging the test.
    while (qvtest::FileBeingWritten(dir / "long.tap").empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    const bool locked = c.lock(dir / "long.tap");
    // Waited for even when the lock failed, so the skip below does not leave a child running in a
    // folder about to be removed.
    const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();
    if (!locked) {
      std::cout << "skipped: the earlier file cannot be " << c.what << " here\n";
      continue;
    }
    // An immutable file cannot be deleted, so the flag goes before the temporary folder does.
    // After the chmod case this clears nothing.
    SetImmutable(dir / "long.tap", false);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
    EXPECT_EQ(qvtest::ReadWholeFile(dir / "long.tap"), kEarlier);
    EXPECT_TRUE(Contains(outcome.console, "The NC file is written whole, but cannot replace the output file " +
                                              (dir / "long.tap").string() + ": " + c.reason + "\n"))
        << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, "The whole NC file is kept as " + (dir / "long.err").string() +
                                              ", marked as processed with errors"))
        << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, "\nThe earlier long.tap is unchanged\n")) << outcome.console;
    const std::string marked = qvtest::ReadWholeFile(dir / "long.err");
    // rfind from position 0 can match only at the start, so this checks the prefix: the mark, then
    // the program's opening line.
    EXPECT_EQ(marked.rfind("[ This file has been processed with errors!!! ]\r\n%\r\n", 0), 0u);
    // The last 8 bytes are M30, CRLF, % and CRLF (3+2+1+2), which shows the kept file reaches its
    // end.
    EXPECT_EQ(marked.substr(marked.size() - 8), "M30\r\n%\r\n");
    EXPECT_TRUE(qvtest::FileBeingWritten(dir / "long.tap").empty());
  }
}

}  // namespace
