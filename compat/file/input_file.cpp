/*
 * Opens a path, then judges the open descriptor rather than the name, so the file checked is the
 * file later read. A descriptor that is not accepted is closed before the return.
 */
#include "compat/file/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

namespace qvfile {
namespace {

constexpr long kProcFileSystem = 0x9fa0;
constexpr long kSysFileSystem = 0x62656572;

}  // namespace

InputKind OpenInput(const std::filesystem::path& path, int* fd, LinkAtName link) {
  *fd = -1;
  const int opened =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == LinkAtName::kRefused ? O_NOFOLLOW : 0));
  if (opened < 0) return InputKind::kCannotOpen;
  struct stat status {};
  struct statfs system {};
  InputKind kind = InputKind::kNotRegular;
  if (::fstat(opened, &status) != 0) {
    // close() may change errno, and the caller reads the fstat failure from it.
    const int error = errno;
    ::close(opened);
    errno = error;
    return InputKind::kCannotOpen;
  }
  // A failed fstatfs leaves the kind at kNotRegular, so a file whose file system is unknown is
  // refused.
  if (S_ISDIR(status.st_mode)) kind = InputKind::kFolder;
  else if (S_ISREG(status.st_mode) && ::fstatfs(opened, &system) == 0 && system.f_type != kProcFileSystem &&
           system.f_type != kSysFileSystem)
    kind = InputKind::kRegular;
  if (kind != InputKind::kRegular) {
    ::close(opened);
    return kind;
  }
  // Reads of a regular file never wait; the flag only keeps its place.
  ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
  *fd = opened;
  return kind;
}

}  // namespace qvfile
