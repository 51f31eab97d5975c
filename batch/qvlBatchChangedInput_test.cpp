// An input rewritten while qvlBatch reads it (a CAM system writing the
// CLDATA file again) fails the run: what was read may be half of one
// program and half of another, and NC made of it would cut both.
#include <fcntl.h>
#include <gtest/gtest.h>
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

TEST(BatchChangedInputTest, AnInputWrittenWhileItIsReadFailsTheRun) {
  qvtest::TempFolder folder;
  const fs::path& dir = folder.Path();
  // Its reading takes tens of milliseconds in an optimised build.
  const trdtest::CldataProgram program = trdtest::MovesToolpath(50000);
  const struct {
    const char* road;
    bool binary;
  } cases[] = {{"-performance:sax", false}, {"-performance:dom", false}, {"-performance:sax", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.road) + (c.binary ? " binary" : " ASCII"));
    const fs::path input = dir / "long.cut";
    const std::string& bytes = c.binary ? program.Binary() : program.Ascii();
    std::ofstream(input, std::ios::binary) << bytes;
    fs::remove(dir / "long.tap");
    fs::remove(dir / "long.err");
    // Rewritten in place all the while, the same bytes at the same length,
    // as a CAM system writing it again: only the time of the writes tells.
    const int fd = ::open(input.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::atomic<bool> ended{false};
    std::thread writer([&] {
      while (!ended) {
        if (::pwrite(fd, bytes.data(), 4096, 0) != 4096) ADD_FAILURE() << "cannot rewrite the input";
        std::this_thread::sleep_for(1ms);
      }
    });
    qvtest::BatchChild run(dir, {c.road, kOptionFile.string(), "long.cut"});
    const qvtest::ChildOutcome outcome = run.Wait();
    ended = true;
    writer.join();
    ::close(fd);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, "The input file " + input.string() + " changed while it was read\n"))
        << outcome.console;
    EXPECT_FALSE(Contains(outcome.console, "*****")) << outcome.console;
    // No NC file that looks complete: only the marked one.
    EXPECT_FALSE(fs::exists(dir / "long.tap"));
    if (fs::exists(dir / "long.err")) {
      EXPECT_EQ(qvtest::ReadWholeFile(dir / "long.err").rfind("[ This file has been processed with errors!!! ]", 0), 0u);
    }
  }
}

}  // namespace
