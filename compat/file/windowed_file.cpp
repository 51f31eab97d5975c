#include "compat/file/windowed_file.h"

#include "compat/file/input_file.h"
#include "compat/file/settling_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace qvfile {

namespace {

// What one read brings in ahead of the bytes asked for: few system calls,
// little memory.
constexpr std::size_t kReadAhead = std::size_t{1} << 20;
// How far the window may trail behind before its first pages go back.
constexpr std::size_t kReleaseStep = std::size_t{4} << 20;
// The window's memory is reserved on this boundary.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

WindowedFile::Status WindowedFile::Open(const std::filesystem::path& file, LinkAtName link) {
  Close();
  path_ = file;
  const long page = ::sysconf(_SC_PAGESIZE);
  page_ = page > 0 ? static_cast<std::size_t>(page) : 4096;
  switch (OpenInput(file, &fd_, link)) {
    case InputKind::kRegular: break;
    case InputKind::kCannotOpen: systemError_ = errno; return status_ = Status::kCannotOpen;
    case InputKind::kFolder: return status_ = Status::kNothingToRead;
    case InputKind::kNotRegular: return status_ = Status::kNotRegularFile;
  }
  struct stat st {};
  const bool seen = ::fstat(fd_, &st) == 0;
  if (seen) {
    // Also for an empty file: it may be one being written again.
    identified_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    modified_ = st.st_mtim;
    changed_ = st.st_ctim;
  }
  if (!seen || st.st_size <= 0) {
    ::close(fd_);
    fd_ = -1;
    return status_ = Status::kNothingToRead;
  }
  size_ = static_cast<std::size_t>(st.st_size);
  reserved_ = (size_ + kHugePage - 1) / kHugePage * kHugePage;
  // Address space only: pages take memory when the window reads into them.
  // One more huge page of it, so that the window starts on one.
  void* data = ::mmap(nullptr, reserved_ + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (data == MAP_FAILED) {
    systemError_ = errno;
    ::close(fd_);
    fd_ = -1;
    size_ = reserved_ = 0;
    return status_ = Status::kCannotOpen;
  }
  mapping_ = static_cast<char*>(data);
  const auto address = reinterpret_cast<std::uintptr_t>(mapping_);
  data_ = mapping_ + ((kHugePage - address % kHugePage) % kHugePage);
  // Each page the window takes is a fresh one, and taking a page costs far
  // more than filling it: huge pages take 512 times fewer.
  ::madvise(data_, reserved_, MADV_HUGEPAGE);
  return status_ = Status::kOpen;
}

void WindowedFile::Close() {
  if (mapping_) ::munmap(mapping_, reserved_ + kHugePage);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  mapping_ = data_ = nullptr;
  size_ = reserved_ = 0;
  begin_ = end_ = 0;
  status_ = Status::kClosed;
  failure_ = Failure::kNone;
  systemError_ = 0;
  identified_ = false;
}

bool WindowedFile::Ensure(std::size_t offset, std::size_t length) {
  if (failure_ != Failure::kNone || !data_) return false;
  offset = std::min(offset, size_);
  const std::size_t wanted = offset + std::min(length, size_ - offset);
  if (offset >= begin_ && wanted <= end_) return true;
  const std::size_t from = PageFloor(offset);
  const std::size_t to = std::min(size_, std::max(wanted, offset + kReadAhead));
  if (from >= begin_ && from <= end_) {
    // Moving on: what the window holds from `from` stays, the rest is read.
    // Given back in whole huge pages: a part of one would split it.
    std::size_t keep = begin_;
    const std::size_t releasable = from / kHugePage * kHugePage;
    if (releasable >= begin_ + kReleaseStep) {
      Release(begin_, releasable);
      keep = releasable;
    }
    if (!ReadRange(end_, to)) return false;
    begin_ = keep;
  } else {
    // Elsewhere (back to the start, or far ahead): a new window.
    Release(begin_, end_);
    begin_ = end_ = 0;
    if (!ReadRange(from, to)) return false;
    begin_ = from;
  }
  end_ = to;
  return true;
}

bool WindowedFile::EnsureBefore(std::size_t offset) {
  offset = std::min(offset, size_);
  const std::size_t from = offset > kReadAhead ? offset - kReadAhead : 0;
  return Ensure(from, offset - from);
}

bool WindowedFile::UnchangedSinceOpen() const {
  if (!identified_) return false;
  // The file at the path, which is the one opened while device and inode
  // agree. The status change time too: a writer can put the modification
  // time back, but no one can set that one.
  struct stat now {};
  return ::stat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_ &&
         static_cast<std::size_t>(now.st_size) == size_ && now.st_mtim.tv_sec == modified_.tv_sec &&
         now.st_mtim.tv_nsec == modified_.tv_nsec && now.st_ctim.tv_sec == changed_.tv_sec &&
         now.st_ctim.tv_nsec == changed_.tv_nsec;
}

bool WindowedFile::ChangedOnAWatch() const {
  if (!identified_) return false;
  const std::int64_t changedNs = std::int64_t{changed_.tv_sec} * 1000000000 + changed_.tv_nsec;
  return ChangesOnAWatch(changedNs, [this] { return !UnchangedSinceOpen(); });
}

bool WindowedFile::ReadRange(std::size_t from, std::size_t to) {
  while (from < to) {
    const ssize_t n = ::pread(fd_, data_ + from, to - from, static_cast<off_t>(from));
    if (n > 0) {
      from += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    failure_ = n == 0 ? Failure::kShortened : Failure::kReadError;
    systemError_ = n < 0 ? errno : 0;
    return false;
  }
  return true;
}

void WindowedFile::Release(std::size_t from, std::size_t to) {
  const std::size_t first = PageFloor(from);
  const std::size_t last = to >= size_ ? reserved_ : PageFloor(to);
  // Private anonymous pages: given back, they read as zero.
  if (last > first) ::madvise(data_ + first, last - first, MADV_DONTNEED);
}

}  // namespace qvfile
