#include "compat/file/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qvfile {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      status_(std::exchange(other.status_, Status::kClosed)),
      systemError_(std::exchange(other.systemError_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    status_ = std::exchange(other.status_, Status::kClosed);
    systemError_ = std::exchange(other.systemError_, 0);
  }
  return *this;
}

MappedFile::Status MappedFile::Open(const std::filesystem::path& file) {
  Close();
  // Without waiting: a FIFO would hold open() until someone writes to it,
  // and it is nothing to map anyway.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    systemError_ = errno;
    return status_ = Status::kCannotOpen;
  }
  status_ = Status::kNothingToMap;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data != MAP_FAILED) {
      data_ = static_cast<const char*>(data);
      size_ = static_cast<std::size_t>(st.st_size);
      status_ = Status::kMapped;
    }
  }
  // The mapping stays valid without the descriptor.
  ::close(fd);
  return status_;
}

void MappedFile::ReleaseBefore(std::size_t offset) const {
  if (!data_) return;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t length = std::min(offset, size_) / page * page;
  // A read-only private file mapping: dropped pages are read again on access.
  if (length > 0) ::madvise(const_cast<char*>(data_), length, MADV_DONTNEED);
}

void MappedFile::Close() {
  if (data_) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  status_ = Status::kClosed;
  systemError_ = 0;
}

}  // namespace qvfile
