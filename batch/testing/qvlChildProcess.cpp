/*
 * Launches a program with posix_spawn, its stderr in a log file and, on request, its stdin and
 * stdout on pipes, then collects its exit status, log text and peak memory. The parent keeps one
 * end of each pipe: WriteLine and CloseInput use input_, while ReadLine gathers bytes from output_
 * in pending_ and hands them out line by line. Wait reaps the child and sets waited_, which tells
 * the destructor that there is nothing left to kill.
 */
#include "batch/testing/qvlChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace qvtest {

namespace fs = std::filesystem;

fs::path BatchProgramPath() { return fs::path(QV_STAGE_DIR) / "sys/exec/qvlBatch"; }

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path FileBeingWritten(const fs::path& output) {
  const std::string prefix = output.filename().string() + ".";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(output.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    // For an output named part.nc the prefix is "part.nc.", so part.nc.a1B2c3.incomplete matches
    // and part.nc itself does not.
    if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".incomplete") return entry.path();
  }
  return {};
}

BatchChild::BatchChild(const fs::path& folder, std::vector<std::string> arguments, Pipes pipes,
                       const fs::path& programPath)
    : log_(folder / "console.log") {
  const fs::path program = programPath.empty() ? BatchProgramPath() : programPath;
  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers refer to the strings inside argv, so argv must not grow or change between here
  // and the spawn.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int toChild[2] = {-1, -1};
  int fromChild[2] = {-1, -1};
  // Close-on-exec keeps the original pipe descriptors out of the child; the copies made by dup2 on
  // 0 and 1 stay open. Otherwise the child would hold a write end of its own stdin and never see
  // its end.
  if (pipes == Pipes::kStdinStdout && ::pipe2(toChild, O_CLOEXEC) == 0 && ::pipe2(fromChild, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  const std::string cwd = fs::current_path().string();
  // The child inherits the current directory, which belongs to the whole process, so it is
  // switched just for the spawn and then restored.
  fs::current_path(folder);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, pointers.data(), environ) != 0) pid_ = 0;
  fs::current_path(cwd);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed here because a write end left open in the parent would keep
  // ReadLine from ever seeing the end of output.
  if (toChild[0] >= 0) ::close(toChild[0]);
  if (fromChild[1] >= 0) ::close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

BatchChild::~BatchChild() {
  CloseInput();
  if (pid_ > 0 && !waited_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (output_ >= 0) ::close(output_);
}

void BatchChild::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

void BatchChild::WriteLine(std::string_view line) {
  if (input_ < 0) return;
  std::string text(line);
  text.push_back('\n');
  std::string_view rest = text;
  while (!rest.empty()) {
    // A pipe may accept just part of the text, so the loop continues with what remains.
    const ssize_t written = ::write(input_, rest.data(), rest.size());
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

void BatchChild::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

std::optional<std::string> BatchChild::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Buffered lines come before the deadline check, so they are returned even with a zero
    // timeout. If one read brings "a\nb\n", this call returns "a" and the next one "b" without
    // reading.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (output_ < 0) return std::nullopt;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{output_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the remaining time is worked
    // out afresh.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

ChildOutcome BatchChild::Wait() {
  int status = 0;
  rusage usage{};
  if (pid_ > 0 && !waited_) ::wait4(pid_, &status, 0, &usage);
  waited_ = true;
  // A child ended by SIGKILL, signal 9, reports 128 + 9 = 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadWholeFile(log_), usage.ru_maxrss};
}

ChildOutcome BatchChild::WaitAtMostAMinute() {
  std::atomic<bool> ended{false};
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) Signal(SIGKILL);
  });
  ChildOutcome outcome = Wait();
  // Set before the join, so the watchdog leaves at its next 20 ms check instead of sleeping out
  // the minute.
  ended = true;
  watchdog.join();
  return outcome;
}

}  // namespace qvtest
