// What the system does to a run that the program does not do itself: a
// signal in its first moments, a file-size limit, a standard error that no
// one reads any more. Each ends the run as the program's own handling ends
// it (an exit status, a message), the earlier NC file kept and nothing
// left half-written, never by the signal's default action.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "pathinput/testing/StreamToolpath.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kOptionFile = fs::path(QV_SOURCE_DIR) / "examples" / "mill3axis.qvopt";
constexpr char kEarlierProgram[] = "%\nO1000 (AN EARLIER RUN)\nM30\n%\n";

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

void WriteFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The files of `folder` whose names end in ".incomplete".
std::vector<std::string> Unfinished(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".incomplete") names.push_back(entry.path().filename().string());
  return names;
}

// True once the process blocks SIGINT: its own code has taken the signals.
bool TakesInterrupts(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigBlk:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
  return false;
}

class BatchSignalsAndLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir() / "long.cut", trdtest::MovesToolpath(200000).Ascii());
    WriteFile(dir() / "long.tap", kEarlierProgram);
  }
  const fs::path& dir() const { return folder.Path(); }
  // Nothing of a run that did not finish passes for its NC file.
  void ExpectEarlierKeptAndNothingHalfWritten(const qvtest::ChildOutcome& outcome) const {
    EXPECT_EQ(qvtest::ReadWholeFile(dir() / "long.tap"), kEarlierProgram);
    // Either words say the earlier file stands: a run stopped before it
    // opened its NC file (a slow start, a sanitizer build) never touched it.
    EXPECT_TRUE(Contains(outcome.console, "The earlier long.tap is unchanged") ||
                Contains(outcome.console, "The run was interrupted before an NC file was written"))
        << outcome.console;
    EXPECT_TRUE(Unfinished(dir()).empty()) << Unfinished(dir()).front();
    if (fs::exists(dir() / "long.err")) {
      EXPECT_EQ(qvtest::ReadWholeFile(dir() / "long.err").rfind("[ This file has been processed with errors!!! ]", 0),
                0u);
    }
  }
  qvtest::TempFolder folder;
};

#if defined(__x86_64__)
// The files a traced qvlBatch opens before it first blocks SIGINT.
std::vector<std::string> OpenedBeforeTheSignalsAreTaken(const fs::path& folder, std::string* why) {
  const std::string program = qvtest::BatchProgramPath().string();
  const pid_t child = ::fork();
  if (child == 0) {
    ::chdir(folder.c_str());
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execl(program.c_str(), program.c_str(), "-h", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::vector<std::string> opened;
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    *why = "the program cannot be traced";
    return opened;
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  // Text at `address` in the child, up to its NUL.
  const auto text = [&](unsigned long long address) {
    std::string read;
    for (;; address += sizeof(long)) {
      errno = 0;
      const long word = ::ptrace(PTRACE_PEEKDATA, child, address, nullptr);
      if (errno != 0) return read;
      const char* bytes = reinterpret_cast<const char*>(&word);
      for (std::size_t i = 0; i < sizeof word; ++i) {
        if (bytes[i] == '\0') return read;
        read.push_back(bytes[i]);
      }
    }
  };
  bool entering = true;
  for (bool taken = false; !taken;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0 || ::waitpid(child, &status, 0) != child ||
        !WIFSTOPPED(status)) {
      *why = "the program ended before it blocked SIGINT";
      break;
    }
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
    if (entering) {
      user_regs_struct registers{};
      ::ptrace(PTRACE_GETREGS, child, nullptr, &registers);
      if (registers.orig_rax == SYS_openat || registers.orig_rax == SYS_open)
        opened.push_back(text(registers.orig_rax == SYS_openat ? registers.rsi : registers.rdi));
      if (registers.orig_rax == SYS_rt_sigprocmask && registers.rdi == SIG_BLOCK && registers.rsi != 0) {
        errno = 0;
        const long set = ::ptrace(PTRACE_PEEKDATA, child, registers.rsi, nullptr);
        taken = errno == 0 && ((static_cast<unsigned long>(set) >> (SIGINT - 1)) & 1);
      }
    }
    entering = !entering;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return opened;
}

// The program takes the signals before it loads anything of its own: a
// signal while its libraries load waits for it, however long they take.
TEST_F(BatchSignalsAndLimitsTest, TheSignalsAreTakenBeforeAnyLibraryOfTheProgramIsLoaded) {
  std::string why;
  const std::vector<std::string> opened = OpenedBeforeTheSignalsAreTaken(dir(), &why);
  if (!why.empty() && opened.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(why.empty()) << why;
  const std::string installation = qvtest::BatchProgramPath().parent_path().parent_path().string();
  for (const std::string& file : opened) {
    EXPECT_FALSE(Contains(file, "/ocx/") || file.rfind(installation, 0) == 0) << file << " opened first";
  }
}
#endif

// Signalled at any instant from the moment its own code runs, the run ends
// as an interrupted run: status 130, the reason, the earlier NC file kept.
TEST_F(BatchSignalsAndLimitsTest, ASignalInTheFirstMomentsEndsTheRunAsAnInterrupt) {
  const std::chrono::milliseconds instants[] = {0ms, 1ms, 2ms, 5ms, 10ms, 20ms, 35ms, 50ms, 80ms, 120ms, 160ms, 200ms};
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (std::size_t i = 0; i < std::size(instants); ++i) {
    const int signal = signals[i % std::size(signals)];
    SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(instants[i].count()) + " ms");
    fs::remove(dir() / "long.err");
    qvtest::BatchChild run(dir(), {kOptionFile.string(), "long.cut"});
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!TakesInterrupts(run.Pid()) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::this_thread::sleep_for(instants[i]);
    run.Signal(signal);
    const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();
    EXPECT_EQ(outcome.exitCode, 130) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, "\nThe run was interrupted")) << outcome.console;
    ExpectEarlierKeptAndNothingHalfWritten(outcome);
  }
}

// A write past the file-size limit (ulimit -f) fails the run as a full disk
// does.
TEST_F(BatchSignalsAndLimitsTest, AFileSizeLimitFailsTheRunWithItsMessage) {
  for (const char* road : {"-performance:sax", "-performance:dom"}) {
    SCOPED_TRACE(road);
    fs::remove(dir() / "long.err");
    qvtest::BatchChild run(dir(),
                           {"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", qvtest::BatchProgramPath().string(),
                            kOptionFile.string(), "long.cut", road},
                           qvtest::BatchChild::Pipes::kNone, "/bin/sh");
    const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console,
                         "Cannot write the output file " + (dir() / "long.tap").string() + ": File too large\n"))
        << outcome.console;
    ExpectEarlierKeptAndNothingHalfWritten(outcome);
  }
}

// A console that can no longer be written (its reader has gone) is no NC
// file: the run goes on to its end.
TEST_F(BatchSignalsAndLimitsTest, AClosedStandardErrorDoesNotEndTheRun) {
  // The reader of the program's standard error ends at once; the program's
  // exit status goes to a file.
  qvtest::BatchChild run(dir(),
                         {"-c", "{ \"$0\" \"$@\" 2>&1 >/dev/null; echo $? > status; } | true",
                          qvtest::BatchProgramPath().string(), kOptionFile.string(), "long.cut"},
                         qvtest::BatchChild::Pipes::kNone, "/bin/sh");
  const qvtest::ChildOutcome outcome = run.WaitAtMostAMinute();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_EQ(qvtest::ReadWholeFile(dir() / "status"), "0\n");
  const std::string nc = qvtest::ReadWholeFile(dir() / "long.tap");
  EXPECT_EQ(nc.rfind("%\r\n", 0), 0u) << nc.substr(0, 40);
  EXPECT_EQ(nc.substr(nc.size() - std::min<std::size_t>(nc.size(), 8)), "M30\r\n%\r\n");
  EXPECT_TRUE(Unfinished(dir()).empty());
}

// Started with standard input, output and error all closed, the program
// writes the same NC file as with them open, and no console line into it:
// the NC file must not take the number of a closed console stream.
TEST_F(BatchSignalsAndLimitsTest, ClosedStandardStreamsDoNotBecomeTheNcFile) {
  WriteFile(dir() / "short.cut", trdtest::MovesToolpath(50).Ascii());
  qvtest::BatchChild open(dir(), {kOptionFile.string(), "short.cut", "open.tap"});
  ASSERT_EQ(open.WaitAtMostAMinute().exitCode, 0);
  qvtest::BatchChild closed(dir(),
                            {"-c", "\"$0\" \"$@\" 0<&- 1>&- 2>&-; echo $? > status",
                             qvtest::BatchProgramPath().string(), kOptionFile.string(), "short.cut", "closed.tap"},
                            qvtest::BatchChild::Pipes::kNone, "/bin/sh");
  closed.WaitAtMostAMinute();
  EXPECT_EQ(qvtest::ReadWholeFile(dir() / "status"), "0\n");
  const std::string expected = qvtest::ReadWholeFile(dir() / "open.tap");
  ASSERT_EQ(expected.rfind("%\r\n", 0), 0u) << expected.substr(0, 40);
  EXPECT_EQ(qvtest::ReadWholeFile(dir() / "closed.tap"), expected);
}

}  // namespace
