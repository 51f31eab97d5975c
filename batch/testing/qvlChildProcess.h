#pragma once
// Test helper: the built qvlBatch started as a child process, as a user or a
// CAM system starts it. Its standard error goes to a file; its standard
// input and output are either left alone (null device) or pipes that the
// test writes requests to and reads lines from.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvtest {

struct ChildOutcome {
  int exitCode = -1;    // 128 + signal when a signal ended it
  std::string console;  // what the program wrote to stderr
  long peakKiB = 0;     // the child's peak resident memory, from the kernel
};

class BatchChild {
 public:
  enum class Pipes { kNone, kStdinStdout };

  // Starts `program` (the staged qvlBatch when empty) in `folder` with
  // `arguments`; stderr goes to <folder>/console.log.
  BatchChild(const std::filesystem::path& folder, std::vector<std::string> arguments, Pipes pipes = Pipes::kNone,
             const std::filesystem::path& program = {});
  ~BatchChild();
  BatchChild(const BatchChild&) = delete;
  BatchChild& operator=(const BatchChild&) = delete;

  void Signal(int signal) const;
  pid_t Pid() const { return pid_; }
  // Writes `line` and a line feed to the child's standard input.
  void WriteLine(std::string_view line);
  // Closes the child's standard input: its end of input.
  void CloseInput();
  // The next line of the child's standard output, without its line feed;
  // nothing at its end or when `timeout` passes first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Waits for the child to end.
  ChildOutcome Wait();
  // Waits for the child to end; one still running after a minute is
  // killed, so that a run that cannot be stopped fails the test instead of
  // hanging it.
  ChildOutcome WaitAtMostAMinute();

 private:
  std::filesystem::path log_;
  pid_t pid_ = 0;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;  // read but not yet returned
  bool waited_ = false;
};

// The staged qvlBatch.
std::filesystem::path BatchProgramPath();
std::string ReadWholeFile(const std::filesystem::path& path);
// The file a run writes its NC program to before it takes the name
// `output`: "<output>.XXXXXX.incomplete" in the same folder; empty when
// there is none.
std::filesystem::path FileBeingWritten(const std::filesystem::path& output);

}  // namespace qvtest
