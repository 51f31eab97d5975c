// Every run can be stopped: qvlBatch asked to stop by a signal ends soon,
// whatever its script is doing. Scripts that look at the stop end the run as
// failed, its NC file marked; those whose time goes into one built-in call
// that never looks at it end with the process once the grace has passed,
// leaving the NC file of an earlier run as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "batch/testing/ScriptedOptionFile.h"
#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";
constexpr char kEarlierProgram[] = "%\nO1000 (AN EARLIER RUN)\nM30\n%\n";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// kHard: the script looks at no stop; the run ends past the grace.
enum class Stop { kCooperative, kHard };

// Built in the script's global code, which has run before the NC file is
// opened: FirstMove goes straight into its loop.
constexpr char kLargeArray[] = "var a = []; for (var i = 0; i != 300000; ++i) a.push(i);\n";

struct StopCase {
  const char* what;
  const char* script;  // the body of FirstMove, which runs once the NC file is open
  int signal;
  Stop expected;
};

const StopCase kStopCases[] = {
    // Stopped in 0.03 s a release ago, then ran 30 s past the signal.
    {"recursion that catches its own errors",
     "  function f(d) { try { f(d + 1); } catch (e) { f(d + 1); } }\n  f(0);\n", SIGINT, Stop::kCooperative},
    {"recursion that catches its own errors",
     "  function f(d) { try { f(d + 1); } catch (e) { f(d + 1); } }\n  f(0);\n", SIGTERM, Stop::kCooperative},
    // One call of each of these built-ins takes a millisecond and looks at
    // no stop: the executor's check comes every few thousand calls.
    {"indexOf on 300,000 numbers", "  for (;;) a.indexOf(-1);\n", SIGINT, Stop::kHard},
    {"indexOf on 300,000 numbers", "  for (;;) a.indexOf(-1);\n", SIGTERM, Stop::kHard},
    {"lastIndexOf on 300,000 numbers", "  for (;;) a.lastIndexOf(-1);\n", SIGHUP, Stop::kHard},
    {"reverse of 300,000 numbers", "  for (;;) a.reverse();\n", SIGINT, Stop::kHard},
};

TEST(BatchStopTest, EveryRunAskedToStopEndsWithinTheGrace) {
  qvtest::TempFolder folder;
  const fs::path& dir = folder.Path();
  fs::copy_file(kExamples / "part.cut", dir / "part.cut");
  for (const StopCase& c : kStopCases) {
    SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(c.signal));
    fs::remove(dir / "part.err");
    std::ofstream(dir / "part.tap", std::ios::binary) << kEarlierProgram;
    std::ofstream(dir / "stop.qvopt", std::ios::binary)
        << qvtest::ExampleOptionFileWithScript(std::string(kLargeArray) + "function FirstMove() {\n" + c.script + "}");
    qvtest::BatchChild run(dir, {"stop.qvopt", "part.cut"});
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (qvtest::FileBeingWritten(dir / "part.tap").empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(500ms);  // into the loop
    const auto signalled = std::chrono::steady_clock::now();
    run.Signal(c.signal);
    const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();
    // A generous bound for a loaded machine: the grace is two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 10s);
    EXPECT_EQ(outcome.exitCode, 130) << outcome.console;
    EXPECT_TRUE(qvtest::FileBeingWritten(dir / "part.tap").empty()) << "an unfinished NC file is left";
    // A loop of built-ins reached late (a machine loaded to the full) may
    // not have begun when the signal comes: the run then stops as asked.
    const bool stoppedByTheScript = fs::exists(dir / "part.err");
    if (c.expected == Stop::kCooperative) {
      EXPECT_TRUE(stoppedByTheScript) << outcome.console;
    }
    // The earlier program stays as it was, however the run ended.
    EXPECT_EQ(qvtest::ReadWholeFile(dir / "part.tap"), kEarlierProgram);
    EXPECT_TRUE(Contains(outcome.console, "\nThe earlier part.tap is unchanged\n")) << outcome.console;
    if (!stoppedByTheScript) {
      // Nothing of the run is left.
      EXPECT_TRUE(Contains(outcome.console, "\nThe run was interrupted before an NC file was written\n"))
          << outcome.console;
    } else {
      // A failed run: its file marked beside the earlier one.
      ASSERT_TRUE(fs::exists(dir / "part.err")) << outcome.console;
      EXPECT_EQ(qvtest::ReadWholeFile(dir / "part.err").rfind("[ This file has been processed with errors!!! ]", 0),
                0u);
      EXPECT_TRUE(Contains(outcome.console, "\nThe run was interrupted; the NC file written so far is "))
          << outcome.console;
    }
  }
}

}  // namespace
