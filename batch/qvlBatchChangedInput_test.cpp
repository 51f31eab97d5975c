// An input rewritten while qvlBatch reads it (a CAM system writing the
// CLDATA file again) fails the run: what was read may be half of one
// program and half of another, and NC made of it would cut both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "pathinput/testing/StreamToolpath.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kOptionFile = fs::path(QV_SOURCE_DIR) / "examples" / "mill3axis.qvopt";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// A program model of XML-CLDATA, as large as the CLDATA programs: its
// elements need not make a program, since the change is told before them.
std::string LargeProgramModel() {
  std::string text = "<?xml version=\"1.0\"?>\n<PROGRAM>\n";
  for (int i = 0; i < 400000; ++i) text += "<GF><X>1</X></GF>\n";
  return text + "</PROGRAM>\n";
}

TEST(BatchChangedInputTest, AnInputWrittenWhileItIsReadFailsTheRun) {
  qvtest::TempFolder folder;
  const fs::path& dir = folder.Path();
  // Its reading takes tens of milliseconds in an optimised build.
  const trdtest::CldataProgram program = trdtest::MovesToolpath(50000);
  const std::string model = LargeProgramModel();
  // The writer may put the modification time back after each write: the
  // status change time, which no one can set, still tells.
  const struct {
    const char* road;
    const char* input;
    const std::string& bytes;
    bool timePutBack;
  } cases[] = {{"-performance:sax", "long.cut", program.Ascii(), false},
               {"-performance:dom", "long.cut", program.Ascii(), false},
               {"-performance:sax", "long.cut", program.Binary(), false},
               {"-performance:dom", "long.xml", model, false},
               {"-performance:sax", "long.cut", program.Ascii(), true},
               {"-performance:dom", "long.cut", program.Ascii(), true},
               {"-performance:dom", "long.xml", model, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.road) + " " + c.input + (&c.bytes == &program.Binary() ? " binary" : "") +
                 (c.timePutBack ? ", its time put back" : ""));
    const fs::path input = dir / c.input;
    std::ofstream(input, std::ios::binary) << c.bytes;
    fs::remove(dir / "long.tap");
    fs::remove(dir / "long.err");
    // Rewritten in place all the while, the same bytes at the same length,
    // as a CAM system writing it again: only the time of the writes tells.
    const int fd = ::open(input.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat written {};
    ASSERT_EQ(::fstat(fd, &written), 0);
    const struct timespec times[] = {{0, UTIME_OMIT}, written.st_mtim};
    std::atomic<bool> ended{false};
    std::thread writer([&] {
      while (!ended) {
        if (::pwrite(fd, c.bytes.data(), 4096, 0) != 4096) ADD_FAILURE() << "cannot rewrite the input";
        if (c.timePutBack && ::futimens(fd, times) != 0) ADD_FAILURE() << "cannot put the time back";
        std::this_thread::sleep_for(1ms);
      }
    });
    qvtest::BatchChild run(dir, {c.road, kOptionFile.string(), c.input});
    const qvtest::ChildOutcome outcome = run.Wait();
    ended = true;
    writer.join();
    ::close(fd);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, "The input file " + input.string() + " changed while it was read\n"))
        << outcome.console;
    // It could be read: only its change is told.
    EXPECT_FALSE(Contains(outcome.console, "cannot be read")) << outcome.console;
    EXPECT_FALSE(Contains(outcome.console, "*****")) << outcome.console;
    // No NC file that looks complete: only the marked one.
    EXPECT_FALSE(fs::exists(dir / "long.tap"));
    if (fs::exists(dir / "long.err")) {
      EXPECT_EQ(qvtest::ReadWholeFile(dir / "long.err").rfind("[ This file has been processed with errors!!! ]", 0),
                0u);
    }
    fs::remove(input);
  }
}

}  // namespace
