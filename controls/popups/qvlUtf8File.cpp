#include "controls/popups/qvlUtf8File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "compat/text/unicode.h"

namespace {

int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Takes the room for `size` bytes before anything is overwritten.
int Reserve(int fd, off_t oldSize, off_t size) {
  if (size <= oldSize) return 0;
  const int rc = ::posix_fallocate(fd, 0, size);
  if (rc == 0) return 0;
  // A file system without allocation still has its size checked.
  if (rc == EOPNOTSUPP || rc == EINVAL) return ::ftruncate(fd, size) == 0 ? 0 : errno;
  ::ftruncate(fd, oldSize);
  return rc;
}

}  // namespace

int WriteUtf8File(std::u16string_view text, const std::string& path) {
  const std::string bytes = qvtext::Utf16ToUtf8(text);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat before {};
  int error = ::fstat(fd, &before) == 0 ? 0 : errno;
  const off_t size = static_cast<off_t>(bytes.size());
  if (error == 0) error = Reserve(fd, before.st_size, size);
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && ::ftruncate(fd, size) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}
