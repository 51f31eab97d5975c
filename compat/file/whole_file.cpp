#include "compat/file/whole_file.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

namespace qvfile {
namespace {

bool SameVersion(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool NotBefore(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// The clock the file system stamps its times with (one tick, a few
// milliseconds).
timespec FileSystemNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// One read of the open file; `after` receives its status at the end.
WholeFile ReadOpenFile(int fd, struct stat* after) {
  WholeFile file;
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    file.error = errno;
    return file;
  }
  // One byte more than the file holds: a file that grows meanwhile is seen
  // to, and not read on without end.
  const std::size_t expected = static_cast<std::size_t>(before.st_size);
  std::size_t got = 0;
  try {
    file.bytes.resize(expected + 1);
  } catch (const std::bad_alloc&) {
    file.error = ENOMEM;
  }
  while (file.error == 0 && got < file.bytes.size()) {
    const ssize_t n = ::pread(fd, file.bytes.data() + got, file.bytes.size() - got, static_cast<off_t>(got));
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (n == 0)
      break;
    else if (errno != EINTR)
      file.error = errno;
  }
  file.bytes.resize(got);
  if (file.error == 0 && ::fstat(fd, after) != 0) file.error = errno;
  if (file.error != 0) {
    file.bytes.clear();
    return file;
  }
  file.outcome =
      got == expected && SameVersion(before, *after) ? WholeFile::Outcome::kRead : WholeFile::Outcome::kChanged;
  if (file.outcome == WholeFile::Outcome::kChanged) file.bytes.clear();
  return file;
}

}  // namespace

WholeFile ReadWholeFile(const std::filesystem::path& path, LinkAtName link) {
  WholeFile file;
  int fd = -1;
  switch (OpenInput(path, &fd, link)) {
    case InputKind::kRegular: break;
    case InputKind::kFolder: file.outcome = WholeFile::Outcome::kFolder; return file;
    case InputKind::kNotRegular: file.outcome = WholeFile::Outcome::kNotRegular; return file;
    case InputKind::kCannotOpen: file.error = errno; return file;
  }
  const timespec started = FileSystemNow();
  struct stat read {};
  file = ReadOpenFile(fd, &read);
  // A file last changed within the clock tick the reading began in may
  // have been written again in that tick, under the same times (an editor
  // that cut it to nothing and wrote it whole while it was read). Read
  // once the tick is over, it must be the same.
  if (file.Read() && NotBefore(read.st_ctim, started)) {
    const auto patience = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (NotBefore(read.st_ctim, FileSystemNow()) && std::chrono::steady_clock::now() < patience)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    struct stat again {};
    const WholeFile second = ReadOpenFile(fd, &again);
    if (second.outcome != WholeFile::Outcome::kRead || !SameVersion(read, again) || second.bytes != file.bytes) {
      file.bytes.clear();
      file.outcome = second.error != 0 ? WholeFile::Outcome::kCannotOpen : WholeFile::Outcome::kChanged;
      file.error = second.error;
    }
  }
  ::close(fd);
  return file;
}

}  // namespace qvfile
