/*
 * Ends the process at a deadline even when its other threads are stuck. Arm sets the deadline and,
 * the first time, starts a detached thread that runs Watch; unless Disarm comes in time, that
 * thread removes the open temporaries, writes the last words and exits. ForRun supplies two sets
 * of words, chosen by whether the run's file took its name. The state is one Watchdog, used under
 * its mutex.
 */
#include "batch/qvlHardStop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "compat/file/replace_gate.h"

namespace qvlHardStop {
namespace {

constexpr char kTemporarySuffix[] = ".incomplete";

struct Watchdog {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool armed = false;
  std::chrono::steady_clock::time_point deadline;
  std::vector<LastWords> words;
  int exitCode = 0;
  // The run going, and the finished files the process had renamed when it began.
  bool runGoing = false;
  std::uint64_t finishedBeforeRun = 0;
  std::vector<LastWords> notWritten;
  std::vector<LastWords> written;
  // Once set it stays set: Arm can still start a deadline, but neither it nor ForRun changes the
  // words or the exit code any more.
  bool settled = false;
};

Watchdog& TheWatchdog() {
  // Never destroyed: the thread may outlive main's return.
  static Watchdog* watchdog = new Watchdog;
  return *watchdog;
}

// A write may take part of the text: if 4 of 10 bytes go out, the loop goes on with the other 6.
// An error other than EINTR gives up, as the process is ending.
void WriteWhole(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

[[noreturn]] void End(const std::vector<LastWords>& words, int exitCode) {
  qvfile::replace_gate::ClaimEnd();
  RemoveOpenTemporaries();
  for (const LastWords& w : words) WriteWhole(w.fd, w.text.data(), w.text.size());
  ::_exit(exitCode);
}

void Watch() {
  Watchdog& w = TheWatchdog();
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.changed.wait(lock, [&] { return w.armed; });
    // True means disarmed in time, so the thread goes back to waiting. Past this line the mutex
    // stays held until the exit, and Disarm can no longer call it off.
    if (w.changed.wait_until(lock, w.deadline, [&] { return !w.armed; })) continue;
    // Whether the run's NC file took its name is read once no more can.
    const std::uint64_t finished = qvfile::replace_gate::ClaimEnd();
    // With 3 files finished before the run, a count of 4 means that its file is in place.
    const bool written = finished > w.finishedBeforeRun;
    End(!w.runGoing ? w.words : written ? w.written : w.notWritten, w.exitCode);
  }
}

// A descriptor this process writes through: an input of any name (a
// "job.incomplete" the user asked to process) is open for reading only.
bool OpenForWriting(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

int DescriptorNumber(const char* name) {
  int fd = 0;
  for (; *name; ++name) {
    // The size is checked before the multiplication, so the number stays within an int; "." and
    // ".." give -1.
    if (*name < '0' || *name > '9' || fd > 1000000) return -1;
    fd = fd * 10 + (*name - '0');
  }
  return fd;
}

}  // namespace

void Arm(std::vector<LastWords> words, int exitCode, std::chrono::milliseconds grace) {
  Watchdog& w = TheWatchdog();
  std::lock_guard lock(w.mutex);
  if (!w.started) {
    std::thread(Watch).detach();
    w.started = true;
  }
  // Arming again keeps the first deadline: armed at 0 s and at 3 s with a grace of 5 s, the end
  // still comes at 5 s. The words and the exit code are replaced by the later call's.
  if (!w.armed) w.deadline = std::chrono::steady_clock::now() + grace;
  w.armed = true;
  if (!w.settled) {
    w.words = std::move(words);
    w.exitCode = exitCode;
  }
  w.changed.notify_all();
}

void ForRun(std::vector<LastWords> notWritten, std::vector<LastWords> written) {
  const std::uint64_t finished = qvfile::replace_gate::Finished();
  Watchdog& w = TheWatchdog();
  std::lock_guard lock(w.mutex);
  if (w.settled) return;
  w.runGoing = true;
  w.finishedBeforeRun = finished;
  w.notWritten = std::move(notWritten);
  w.written = std::move(written);
}

void Silence() {
  Watchdog& w = TheWatchdog();
  std::lock_guard lock(w.mutex);
  w.words.clear();
  w.runGoing = false;
  w.notWritten.clear();
  w.written.clear();
}

void Settle(int exitCode) {
  // Called before the lock is taken, because Silence locks the same mutex, which is not recursive.
  Silence();
  Watchdog& w = TheWatchdog();
  std::lock_guard lock(w.mutex);
  w.settled = true;
  w.exitCode = exitCode;
}

void Disarm() {
  Watchdog& w = TheWatchdog();
  std::lock_guard lock(w.mutex);
  w.armed = false;
  w.changed.notify_all();
}

void EndNow(const std::vector<LastWords>& words, int exitCode) { End(words, exitCode); }

bool IsTemporaryName(const char* path, std::size_t length) {
  constexpr std::size_t n = sizeof kTemporarySuffix - 1;
  // Asks for a dot, six characters and the suffix of 11: "/x.abcdef.incomplete" has 20 characters
  // and its dot at 20 - 11 - 7 = 2. A plain "job.incomplete" has 14 and is too short.
  return length > n + 7 && std::memcmp(path + length - n, kTemporarySuffix, n) == 0 && path[length - n - 7] == '.';
}

void RemoveOpenTemporaries() {
  const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  alignas(8) char entries[4096];
  for (;;) {
    // Read straight into a stack buffer: the walk takes nothing from the heap, whose lock a stuck
    // thread might hold.
    const long n = ::syscall(SYS_getdents64, folder, entries, sizeof entries);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const int fd = DescriptorNumber(entry->d_name);
      if (fd < 0 || fd == folder || !OpenForWriting(fd)) continue;
      char path[4096];
      const ssize_t length = ::readlinkat(folder, entry->d_name, path, sizeof path - 1);
      // A file already gone reads "... (deleted)" and does not end so.
      if (length <= 0 || !IsTemporaryName(path, static_cast<std::size_t>(length))) continue;
      path[length] = '\0';
      // Only while the name still leads to the file open here.
      struct stat open {
      }, named{};
      if (::fstat(fd, &open) != 0 || ::lstat(path, &named) != 0 || !S_ISREG(named.st_mode) ||
          open.st_dev != named.st_dev || open.st_ino != named.st_ino)
        continue;
      ::unlink(path);
    }
  }
  ::close(folder);
}

}  // namespace qvlHardStop
