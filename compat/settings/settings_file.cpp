#include "compat/settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "compat/file/output_file.h"
#include "compat/file/replace_check.h"

namespace qvsettings {
namespace {

// A settings file is a few kilobytes; anything this large is not one.
constexpr off_t kMaxFileSize = 64 << 20;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now, so that a failure to write the last bytes is seen.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

void SetError(int* error, int value) {
  if (error) *error = value;
}

std::string Stamp(const struct stat& st) {
  return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' +
         std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

FileContent ReadWholeFile(const std::filesystem::path& file) {
  FileContent content;
  auto unreadable = [&](int error) {
    content.status = FileContent::Status::kUnreadable;
    content.bytes.clear();
    content.error = error;
    return content;
  };
  // Never through a link, and without waiting: a FIFO put at the name must
  // not hold up the program's start.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return content;
    return unreadable(errno);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return unreadable(errno);
  if (!S_ISREG(st.st_mode)) return unreadable(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  if (st.st_size > kMaxFileSize) return unreadable(EFBIG);
  content.stamp = Stamp(st);
  content.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable(errno);
    if (n == 0) break;
    content.bytes.append(buffer, static_cast<std::size_t>(n));
    if (content.bytes.size() > static_cast<std::size_t>(kMaxFileSize)) return unreadable(EFBIG);
  }
  content.status = FileContent::Status::kRead;
  return content;
}

std::optional<FileLock> FileLock::Acquire(const std::filesystem::path& lockFile, int* error) {
  // Never through a link (a dangling one would create its target), and
  // without waiting on a FIFO put at the name.
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetError(error, errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    ::close(fd);
    return std::nullopt;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    SetError(error, errno);
    ::close(fd);
    return std::nullopt;
  }
  return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, int* error) {
  qvfile::Refusal failure;
  if (qvfile::WriteFileSafely(file, bytes, &failure, 0600)) return true;
  SetError(error, failure.error);
  return false;
}

bool CreatePrivateFolder(const std::filesystem::path& folder, int* error) {
  if (folder.empty()) return true;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    SetError(error, ENOTDIR);
    return false;
  }
  const std::filesystem::path parent = folder.parent_path();
  if (parent != folder && !CreatePrivateFolder(parent, error)) return false;
  // The settings name the libraries the programs load: the folder is the
  // user's alone, whatever the umask.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    SetError(error, errno);
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> KeepDamagedCopy(const std::filesystem::path& file, int* error) {
  for (int n = 1; n <= 1000; ++n) {
    std::filesystem::path copy = file;
    copy += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
    if (::link(file.c_str(), copy.c_str()) == 0) return copy;
    if (errno == EEXIST) continue;
    // A file system without hard links: copy the bytes instead.
    std::error_code ec;
    if (std::filesystem::exists(copy, ec)) continue;
    if (std::filesystem::copy_file(file, copy, std::filesystem::copy_options::none, ec)) return copy;
    SetError(error, ec.value());
    return std::nullopt;
  }
  SetError(error, EEXIST);
  return std::nullopt;
}

}  // namespace qvsettings
