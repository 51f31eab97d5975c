// Every way a run of qvlBatch can end, and what it leaves at its output
// path. An earlier NC file there is replaced only by a whole new one: a run
// refused, failed, stopped at any instant or ended by the hard stop leaves
// it byte for byte, leaves its own file marked at its start (".err") or
// none, and its last words and exit status say what stands there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "batch/testing/ScriptedOptionFile.h"
#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "pathinput/testing/StreamToolpath.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";
const fs::path kPrograms = fs::path(QV_SOURCE_DIR) / "tests/programs";
constexpr char kEarlier[] = "%\r\nO1000 (EARLIER PROVEN NC PROGRAM)\r\nM30\r\n%\r\n";
const std::string kMark = "[ This file has been processed with errors!!! ]\r\n";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

void Write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Files a run may have left that no run may leave: its unfinished file.
std::vector<std::string> UnfinishedFiles(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".incomplete") found.push_back(entry.path().string());
  return found;
}

// Waits until the program's own code runs: it blocks the interrupt signals
// first thing, so that one coming later waits for the thread that takes
// it. (Before that, while the system loads the program and the C library,
// about a millisecond, a signal ends it as it ends any program.)
void WaitUntilItsCodeRuns(const qvtest::BatchChild& run) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  const unsigned long interrupt = 1ul << (SIGINT - 1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(run.Pid()) + "/status");
    std::string key;
    unsigned long blocked = 0;
    while (status >> key && key != "SigBlk:") status.ignore(4096, '\n');
    if (status >> std::hex >> blocked && (blocked & interrupt)) return;
    std::this_thread::yield();
  }
}

// Signals the child once its unfinished NC file is there and the script has
// had time to reach its loop.
void SignalOnceWriting(qvtest::BatchChild& run, const fs::path& output, int signal) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (qvtest::FileBeingWritten(output).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(400ms);
  run.Signal(signal);
}

std::string OptionFileLooping(const char* loop) {
  // The array is built in the script's global code, before the NC file is
  // opened: FirstMove goes straight into its loop.
  return qvtest::ExampleOptionFileWithScript(
      std::string("var a = []; for (var i = 0; i != 300000; ++i) a.push(i);\nfunction FirstMove() {\n") + loop + "}");
}

struct RunEnd {
  const char* what;
  std::vector<std::string> arguments;
  const char* output;  // relative to the work folder
  std::function<void(const fs::path& folder)> prepare;
  int stopSignal;  // 0: none; sent once the run writes, or at once with `atOnce`
  bool atOnce;
  int exitCode;
  bool marked;                    // a marked file is left at the output's ".err" name
  std::vector<std::string> said;  // in the console, "{folder}" standing for the work folder
};

TEST(RunEnds, TheEarlierNcFileIsReplacedOnlyByAWholeNewOne) {
  const std::string part = qvtest::ReadWholeFile(kExamples / "part.cut");
  const std::string kept = "\nThe earlier part.tap is unchanged\n";
  const RunEnd cases[] = {
      {"refused: the earlier NC file is read-only",
       {"mill3axis.qvopt", "part.cut"},
       "part.tap",
       [](const fs::path& f) { ::chmod((f / "part.tap").c_str(), 0444); },
       0,
       false,
       1,
       false,
       {"Cannot open the output file {folder}/part.tap: it is read-only", kept}},
      {"the input's name mistyped",
       {"mill3axis.qvopt", "prat.cut", "part.tap"},
       "part.tap",
       nullptr,
       0,
       false,
       1,
       false,
       {"Cannot open the input file {folder}/prat.cut: No such file or directory", kept}},
      {"an option file that is no XML",
       {"broken.qvopt", "part.cut"},
       "part.tap",
       [](const fs::path& f) { Write(f / "broken.qvopt", "<qvl:broken"); },
       0,
       false,
       1,
       false,
       {kept}},
      {"a CLDATA file of garbage",
       {"mill3axis.qvopt", "part.cut"},
       "part.tap",
       [](const fs::path& f) { Write(f / "part.cut", "garbage\n"); },
       0,
       false,
       1,
       false,
       {kept}},
      {"a failure after the NC file was begun",
       {"mill3axis.qvopt", "part.cut"},
       "part.tap",
       [](const fs::path& f) {
         fs::copy_file(kPrograms / "paths/failed-run-err-name-is-a-link/input.cut", f / "part.cut",
                       fs::copy_options::overwrite_existing);
       },
       0,
       false,
       1,
       true,
       {"The drilling cycle CYCLE_1 has no G code on this machine", kept}},
      {"directory mode: a garbage file dropped into the input folder",
       {"-d", "mill3axis.qvopt", "in", "out"},
       "out/p.tap",
       [](const fs::path& f) { Write(f / "in/p.cut", "garbage\n"); },
       0,
       false,
       1,
       false,
       {"Input file {folder}/in/p.cut was not processed: its run failed", "\nThe earlier p.tap is unchanged\n"}},
      {"stopped before the first byte",
       {"mill3axis.qvopt", "part.cut"},
       "part.tap",
       nullptr,
       SIGINT,
       true,
       130,
       false,
       // Stopped this early (a slow start) the run may not have named its
       // output yet: the file compared below is the proof it stands.
       {"\nThe run was interrupted before an NC file was written\n"}},
      {"stopped while writing",
       {"loop.qvopt", "part.cut"},
       "part.tap",
       [](const fs::path& f) { Write(f / "loop.qvopt", OptionFileLooping("  while (true) {}\n")); },
       SIGTERM,
       false,
       130,
       true,
       {"\nThe run was interrupted; the NC file written so far is {folder}/part.err\n", kept}},
      {"ended by the hard stop",
       {"stuck.qvopt", "part.cut"},
       "part.tap",
       [](const fs::path& f) { Write(f / "stuck.qvopt", OptionFileLooping("  for (;;) a.indexOf(-1);\n")); },
       SIGHUP,
       false,
       130,
       false,
       {"\nThe run was interrupted before an NC file was written\n", kept}},
  };
  for (const RunEnd& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::TempFolder work;
    const fs::path& folder = work.Path();
    fs::copy_file(kExamples / "mill3axis.qvopt", folder / "mill3axis.qvopt");
    Write(folder / "part.cut", part);
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    const fs::path output = folder / c.output;
    Write(output, kEarlier);
    if (c.prepare) c.prepare(folder);
    const struct stat before = [&] {
      struct stat s {};
      ::stat(output.c_str(), &s);
      return s;
    }();

    qvtest::BatchChild run(folder, c.arguments);
    if (c.stopSignal && c.atOnce) {
      WaitUntilItsCodeRuns(run);
      run.Signal(c.stopSignal);
    }
    if (c.stopSignal && !c.atOnce) SignalOnceWriting(run, output, c.stopSignal);
    const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();

    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.console;
    EXPECT_EQ(qvtest::ReadWholeFile(output), kEarlier);
    struct stat after {};
    ::stat(output.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    fs::path marked = output;
    marked.replace_extension(".err");
    EXPECT_EQ(fs::exists(marked), c.marked) << outcome.console;
    if (fs::exists(marked)) {
      EXPECT_EQ(qvtest::ReadWholeFile(marked).rfind(kMark, 0), 0u);
    }
    EXPECT_EQ(UnfinishedFiles(folder), std::vector<std::string>());
    for (std::string said : c.said) {
      if (const std::size_t at = said.find("{folder}"); at != std::string::npos) said.replace(at, 8, folder.string());
      EXPECT_TRUE(Contains(outcome.console, said)) << "missing: " << said << "\n" << outcome.console;
    }
  }
}

// A full disk (a small file system mounted for the test, where the test may
// mount one): the run fails naming the file and the system's reason, the
// earlier NC file stays, and no file processed with errors is left without
// its mark at its start.
TEST(RunEnds, AFullDiskKeepsTheEarlierNcFile) {
  qvtest::TempFolder work;
  const fs::path disk = work.Path() / "disk";
  fs::create_directories(disk);
  if (::mount("quorvel-test", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
    GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno)
                 << "): the full disk is tested with a file size limit in the output writer's tests";
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  fs::copy_file(kExamples / "mill3axis.qvopt", work.Path() / "mill3axis.qvopt");
  // Far more NC than the file system holds.
  Write(work.Path() / "long.cut", trdtest::MovesToolpath(20000).Ascii());
  Write(disk / "p.tap", kEarlier);

  qvtest::BatchChild run(work.Path(), {"mill3axis.qvopt", "long.cut", (disk / "p.tap").string()});
  const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();
  EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console,
                       "Cannot write the output file " + (disk / "p.tap").string() + ": No space left on device"))
      << outcome.console;
  EXPECT_FALSE(Contains(outcome.console, "Internal error")) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "\nThe earlier p.tap is unchanged\n")) << outcome.console;
  EXPECT_EQ(qvtest::ReadWholeFile(disk / "p.tap"), kEarlier);
  if (fs::exists(disk / "p.err")) {
    EXPECT_EQ(qvtest::ReadWholeFile(disk / "p.err").rfind(kMark, 0), 0u);
  }
  EXPECT_EQ(UnfinishedFiles(disk), std::vector<std::string>());
}

// Many short runs, each stopped by a signal at a random instant, from the
// first moment the program's own code runs to after its rename: no earlier
// NC file is lost, no file processed with errors lacks its mark, no
// unfinished file stays, and each run's status and last words say what
// stands at the output path.
// (No timing is asserted: a loaded machine only moves the instants.)
TEST(RunEnds, RunsStoppedAtRandomInstantsTellWhatTheyLeft) {
  qvtest::TempFolder work;
  const fs::path& folder = work.Path();
  fs::copy_file(kExamples / "mill3axis.qvopt", folder / "mill3axis.qvopt");
  // Long enough that writing takes a good part of a run, short enough for many runs.
  Write(folder / "part.cut", trdtest::MovesToolpath(20000).Ascii());
  const fs::path output = folder / "part.tap";

  // The NC file a run that is not stopped writes, and how long it takes
  // from its code's first moment (the shortest of three).
  auto runTime = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    qvtest::BatchChild reference(folder, {"mill3axis.qvopt", "part.cut"});
    WaitUntilItsCodeRuns(reference);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(reference.WaitAtMostAMinute().exitCode, 0);
    runTime = std::min(runTime, std::chrono::steady_clock::now() - started);
  }
  const std::string whole = qvtest::ReadWholeFile(output);
  ASSERT_FALSE(whole.empty());

  std::mt19937 random(20261217);
  std::uniform_int_distribution<long> instant(0,
                                              std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  const std::string writtenSoFar =
      "\nThe run was interrupted; the NC file written so far is " + (folder / "part.err").string() + "\n";
  const std::string afterWriting = "\nThe run was interrupted after its NC file was written: " + output.string() + "\n";
  const std::string beforeAny = "\nThe run was interrupted before an NC file was written\n";
  int ended[4] = {0, 0, 0, 0};  // the runs stopped before writing, while, after; not stopped
  for (int i = 0; i < 48; ++i) {
    const long at = instant(random);
    const int signal = signals[i % 3];
    SCOPED_TRACE("run " + std::to_string(i) + ", signal " + std::to_string(signal) + " after " + std::to_string(at) +
                 " us");
    Write(output, kEarlier);
    fs::remove(folder / "part.err");
    qvtest::BatchChild run(folder, {"mill3axis.qvopt", "part.cut"});
    WaitUntilItsCodeRuns(run);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    run.Signal(signal);
    const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();

    const std::string left = qvtest::ReadWholeFile(output);
    ASSERT_TRUE(left == kEarlier || left == whole) << left.substr(0, 200);
    EXPECT_EQ(UnfinishedFiles(folder), std::vector<std::string>());
    const bool marked = fs::exists(folder / "part.err");
    if (marked) {
      EXPECT_EQ(qvtest::ReadWholeFile(folder / "part.err").rfind(kMark, 0), 0u);
    }
    const std::string& said = outcome.console;
    if (outcome.exitCode == 0) {
      // The signal came after the run had told how it ended.
      EXPECT_EQ(left, whole);
      EXPECT_TRUE(Contains(said, "*****************************************\n")) << said;
      ++ended[3];
      continue;
    }
    ASSERT_EQ(outcome.exitCode, 130) << said;
    if (left == whole) {
      EXPECT_TRUE(Contains(said, afterWriting)) << said;
      EXPECT_FALSE(marked);
      ++ended[2];
    } else if (marked) {
      EXPECT_TRUE(Contains(said, writtenSoFar)) << said;
      ++ended[1];
    } else {
      EXPECT_TRUE(Contains(said, beforeAny)) << said;
      ++ended[0];
    }
    if (left == kEarlier) {
      EXPECT_TRUE(Contains(said, "\nThe earlier part.tap is unchanged\n")) << said;
    }
  }
  // Shown for the reader: how the instants fell.
  std::printf("runs stopped before writing: %d, while writing: %d, after the rename: %d; not stopped: %d\n", ended[0],
              ended[1], ended[2], ended[3]);
}

}  // namespace
