#include "compat/file/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "compat/file/replace_gate.h"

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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Renames `from` to `to` in the folder, failing with EEXIST where a file
// stands at `to`; a file system without that rename gets a link and the
// old name's removal, which fail the same way.
int RenameWithoutReplacing(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return -1;
  ::unlinkat(folder, from.c_str(), 0);
  return 0;
}

// The owner and group of the file a temporary replaces, where this user may
// give them: the superuser both, an owner a group of their own.
void KeepOwnerAndGroup(int fd, const struct stat& earlier) {
  struct stat made {};
  if (::fstat(fd, &made) != 0 || (made.st_uid == earlier.st_uid && made.st_gid == earlier.st_gid)) return;
  if (::fchown(fd, earlier.st_uid, earlier.st_gid) == 0) return;
  [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid);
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
  reason_.clear();
  return false;
}

bool OutputFile::Refuse(const Refusal& refusal) {
  error_ = refusal.error;
  reason_ = refusal.reason;
  return false;
}

bool OutputFile::CreateBeside(const std::filesystem::path& target, mode_t newFileMode) {
  Close();
  temporaryName_.clear();
  earlier_ = {};
  written_ = 0;
  error_ = 0;
  reason_.clear();
  targetName_ = target.filename().string();
  if (targetName_.empty() || targetName_ == "." || targetName_ == "..") return Refuse({EISDIR, {}});
  if (const Refusal refused = folder_.Open(target)) return Refuse(refused);
  if (const Refusal refused = CheckReplaceable(folder_, targetName_, &earlier_)) return Refuse(refused);
  if (earlier_.characterDevice) return OpenDevice(targetName_);
  return CreateTemporary(earlier_, newFileMode);
}

bool OutputFile::OpenDevice(const std::string& name) {
  // Without waiting: a FIFO put at the name since the look must not hang
  // the run (opening one for writing without a reader fails at once).
  fd_ = ::openat(folder_.Fd(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return Fail();
  struct stat opened {};
  if (::fstat(fd_, &opened) != 0 || !S_ISCHR(opened.st_mode)) {
    Close();
    return Refuse({EINVAL, "it is not a regular file"});
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

bool OutputFile::CreateTemporary(const TargetStatus& earlier, mode_t newFileMode) {
  // Private from the start: created with the mode it ends with (the umask
  // may narrow it), never widened on the way.
  const bool keepsEarlier = earlier.exists && !earlier.mayBePlanted;
  const mode_t mode = (keepsEarlier ? earlier.status.st_mode : newFileMode) & 0777;
  const std::string name = KeptName(targetName_);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string candidate = name + "." + RandomLetters(6) + std::string(kTemporarySuffix);
    // A new file only: never one someone else put there, nor through a link.
    fd_ = ::openat(folder_.Fd(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd_ >= 0) {
      temporaryName_ = std::move(candidate);
    } else if (errno != EEXIST) {
      if ((errno == EACCES || errno == EPERM) && earlier.exists)
        return Refuse({errno,
                       "its folder cannot be written to, and the file is only ever replaced whole, "
                       "through a new file beside it"});
      return Fail();
    }
  }
  if (fd_ < 0) return Fail();
  if (::fstat(fd_, &own_) != 0) {
    const int error = errno;
    RemoveTemporary();
    errno = error;
    return Fail();
  }
  if (keepsEarlier) {
    KeepOwnerAndGroup(fd_, earlier.status);
    ::fchmod(fd_, mode);  // as the replaced file has it, whatever the umask took
  }
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

std::filesystem::path OutputFile::TemporaryPath() const {
  return temporaryName_.empty() ? std::filesystem::path() : folder_.Path() / temporaryName_;
}

bool OutputFile::ReplaceTarget() { return RenameTemporary(targetName_, Renaming::kFinished); }

bool OutputFile::RenameBesideTo(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return Refuse({EINVAL, {}});
  return RenameTemporary(name, Renaming::kMarkedBeside);
}

bool OutputFile::TakeTargetNameIfFree() { return RenameTemporary(targetName_, Renaming::kMarkedIfFree); }

bool OutputFile::RenameTemporary(const std::string& name, Renaming how) {
  if (temporaryName_.empty()) return Refuse({ENOENT, {}});
  TargetStatus there;
  if (const Refusal refused = CheckReplaceable(folder_, name, &there)) return Refuse(refused);
  if (there.characterDevice) return Refuse({EINVAL, "it is not a regular file"});
  if (how == Renaming::kMarkedIfFree && there.exists) return Refuse({EEXIST, "the earlier file there is kept"});
  // Only the file written here takes the name: in a folder others may
  // write to, the temporary's name may have been given to another file.
  struct stat now {};
  const auto stillOwn = [&](const std::string& at) {
    return ::fstatat(folder_.Fd(), at.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, own_);
  };
  if (!stillOwn(temporaryName_))
    return Refuse({EBUSY, "the run's own file beside it was replaced or removed by someone else"});
  // A program that is being ended renames nothing more: what its end says
  // about the output path stays true.
  if (!replace_gate::Enter()) return Refuse({EINTR, "the program was being ended"});
  const int renamed = how == Renaming::kMarkedIfFree
                          ? RenameWithoutReplacing(folder_.Fd(), temporaryName_, name)
                          : ::renameat(folder_.Fd(), temporaryName_.c_str(), folder_.Fd(), name.c_str());
  const int error = errno;
  replace_gate::Leave(renamed == 0 && how == Renaming::kFinished);
  errno = error;
  if (renamed != 0) return Fail();
  temporaryName_.clear();
  if (!stillOwn(name)) return Refuse({EBUSY, "another file took its place while it was renamed"});
  ::fsync(folder_.Fd());  // a rename the folder lost in a crash still left a whole file
  return true;
}

bool OutputFile::RemoveTemporary() {
  Close();
  if (temporaryName_.empty()) return true;
  // Another file given the temporary's name is not this writer's to remove.
  struct stat now {};
  const bool own =
      ::fstatat(folder_.Fd(), temporaryName_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, own_);
  const bool removed = !own || ::unlinkat(folder_.Fd(), temporaryName_.c_str(), 0) == 0 || errno == ENOENT;
  if (removed) temporaryName_.clear();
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

bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes, Refusal* failure,
                     mode_t newFileMode) {
  OutputFile file;
  const bool written = file.CreateBeside(target, newFileMode) && file.Append(bytes) && file.Sync() &&
                       (!file.Replacing() || file.ReplaceTarget());
  if (written) return true;
  if (failure) *failure = Refusal{file.Error(), file.Reason()};
  file.RemoveTemporary();
  return false;
}

}  // namespace qvfile
