#include "compat/file/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

namespace qvfile {
namespace {

bool ReadAllAt(int fd, char* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;  // the file is shorter than what was written to it
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool WriteAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The longest file name the temporary keeps of its target's: room for the
// suffix within the usual 255 bytes of a name.
constexpr std::size_t kKeptNameBytes = 200;
constexpr std::string_view kTemporarySuffix = ".incomplete";

std::string KeptName(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  if (name.size() <= kKeptNameBytes) return name;
  std::size_t cut = kKeptNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
  name.resize(cut);
  return name;
}

std::string RandomLetters(std::size_t count) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string letters(count, 'x');
  for (char& letter : letters) letter = kLetters[pick(source)];
  return letters;
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // a rename the folder lost in a crash still left a whole file
  ::close(fd);
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, std::size_t* written) {
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (written) *written = done;
  return ok;
}

bool OutputFile::Fail() {
  error_ = errno;
  return false;
}

bool OutputFile::Create(const std::filesystem::path& file) {
  Close();
  temporary_.clear();
  written_ = 0;
  error_ = 0;
  // Never through a link: in a folder others can write to, a link put at
  // the output's name would make the run overwrite the file it points to.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ < 0) return Fail();
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

bool OutputFile::CreateBeside(const std::filesystem::path& target) {
  Close();
  written_ = 0;
  error_ = 0;
  const std::filesystem::path folder = target.parent_path();
  const std::string name = KeptName(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = folder / (name + "." + RandomLetters(6) + std::string(kTemporarySuffix));
    // A new file only: never one someone else put there, nor through a link.
    fd_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(candidate);
      break;
    }
    if (errno != EEXIST) return Fail();
  }
  if (fd_ < 0) return Fail();
  struct stat earlier{};
  if (::lstat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode))
    ::fchmod(fd_, earlier.st_mode & 0777);  // who may read the NC file stays as it was
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

bool OutputFile::RenameTo(const std::filesystem::path& path) {
  if (temporary_.empty()) {
    errno = ENOENT;
    return Fail();
  }
  if (::rename(temporary_.c_str(), path.c_str()) != 0) return Fail();
  temporary_.clear();
  SyncFolder(path.parent_path());
  return true;
}

bool OutputFile::RemoveTemporary() {
  Close();
  if (temporary_.empty()) return true;
  const bool removed = ::unlink(temporary_.c_str()) == 0 || errno == ENOENT;
  if (removed) temporary_.clear();
  return removed || Fail();
}

bool OutputFile::Append(std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail();
  }
  std::size_t done = 0;
  const bool ok = WriteAll(fd_, bytes, &done);
  written_ += done;
  return ok || Fail();
}

bool OutputFile::InsertAt(std::uint64_t offset, std::uint64_t end, std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail();
  }
  // Grow the file first: that is the one write that needs new room, and a
  // file that cannot grow must fail before any byte of it is overwritten.
  const std::string zeros(bytes.size(), '\0');
  if (!WriteAllAt(fd_, zeros, end)) {
    const int error = errno;
    [[maybe_unused]] const int dropped = ::ftruncate(fd_, static_cast<off_t>(end));  // what part of it got in
    errno = error;
    return Fail();
  }
  constexpr std::uint64_t kChunk = 64 * 1024;
  std::vector<char> chunk(static_cast<std::size_t>(std::min(kChunk, end > offset ? end - offset : 0)));
  for (std::uint64_t stop = end; stop > offset;) {
    const std::uint64_t size = std::min(kChunk, stop - offset);
    const std::uint64_t from = stop - size;
    if (!ReadAllAt(fd_, chunk.data(), static_cast<std::size_t>(size), from)) return Fail();
    if (!WriteAllAt(fd_, {chunk.data(), static_cast<std::size_t>(size)}, from + bytes.size())) return Fail();
    stop = from;
  }
  return WriteAllAt(fd_, bytes, offset) || Fail();
}

bool OutputFile::Sync() {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail();
  }
  // A device or pipe has nothing to flush (EINVAL, EROFS).
  return ::fdatasync(fd_) == 0 || errno == EINVAL || errno == EROFS || Fail();
}

void OutputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace qvfile
