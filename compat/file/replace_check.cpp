#include "compat/file/replace_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qvfile {
namespace {

bool InGroup(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  return false;
}

// Write permission as the file's mode gives it to this user. A file its
// owner made read-only (checked before) stays so for the superuser as well:
// the superuser passes every other check of the system.
bool ModeLetsWrite(const struct stat& file) {
  const uid_t user = ::geteuid();
  if (user == 0 || user == file.st_uid) return true;
  if (InGroup(file.st_gid)) return (file.st_mode & S_IWGRP) != 0;
  return (file.st_mode & S_IWOTH) != 0;
}

// In a sticky folder (/tmp) another user's file is theirs: the system lets
// the superuser and the folder's owner replace it, but a file someone put
// there for them to write into is never taken as theirs to replace.
bool StickyFolderKeepsIt(const struct stat& folder, const struct stat& file) {
  return (folder.st_mode & S_ISVTX) != 0 && ::geteuid() != file.st_uid;
}

// Another user's file in a folder others may write to (not theirs): they
// may have put it there, owner, mode and all, for the writer's file to take.
bool MayBePlanted(const struct stat& folder, const struct stat& file) {
  return file.st_uid != ::geteuid() && file.st_uid != folder.st_uid && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

std::string Refusal::Text() const { return reason.empty() ? std::string(std::strerror(error)) : reason; }

TargetFolder::TargetFolder(TargetFolder&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), status_(other.status_) {
  other.fd_ = -1;
}

TargetFolder& TargetFolder::operator=(TargetFolder&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    status_ = other.status_;
    other.fd_ = -1;
  }
  return *this;
}

void TargetFolder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Refusal TargetFolder::Open(const std::filesystem::path& target) {
  Close();
  path_ = target.parent_path();
  // "dir/." and "dir/" are dir itself: dir is the folder's last element, and
  // a link there is refused however it is spelt.
  while (path_.has_relative_path() && (path_.filename() == "." || path_.filename().empty()))
    path_ = path_.parent_path();
  const char* folder = path_.empty() ? "." : path_.c_str();
  const auto linkRefusal = [] {
    return Refusal{ELOOP, "its folder is a symbolic link, which is never written through"};
  };
  struct stat named {};
  if (::lstat(folder, &named) == 0 && S_ISLNK(named.st_mode)) return linkRefusal();
  // Read access lets the folder be synced after a rename; a folder that may
  // only be searched is still used.
  fd_ = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(folder, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    // A link put there after the look above.
    if (errno == ELOOP || (errno == ENOTDIR && ::lstat(folder, &named) == 0 && S_ISLNK(named.st_mode)))
      return linkRefusal();
    return Refusal{errno, {}};
  }
  if (::fstat(fd_, &status_) != 0) {
    const int error = errno;
    Close();
    return Refusal{error, {}};
  }
  return {};
}

Refusal CheckReplaceable(const TargetFolder& folder, const std::string& name, TargetStatus* found) {
  TargetStatus local;
  TargetStatus& at = found ? *found : local;
  at = {};
  if (::fstatat(folder.Fd(), name.c_str(), &at.status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return Refusal{errno, {}};
  }
  at.exists = true;
  const mode_t type = at.status.st_mode & S_IFMT;
  if (type == S_IFLNK) return Refusal{ELOOP, "it is a symbolic link, which is never written through"};
  if (type == S_IFDIR) return Refusal{EISDIR, {}};
  if (type == S_IFCHR) {
    at.characterDevice = true;
    return {};
  }
  if (type != S_IFREG)
    return Refusal{EINVAL, type == S_IFIFO ? "it is a FIFO, not a regular file" : "it is not a regular file"};
  if ((at.status.st_mode & S_IWUSR) == 0) return Refusal{EACCES, "it is read-only"};
  if (!ModeLetsWrite(at.status)) return Refusal{EACCES, {}};
  if (StickyFolderKeepsIt(folder.Status(), at.status))
    return Refusal{EPERM, "it belongs to another user, and in its folder only they may replace it"};
  at.mayBePlanted = MayBePlanted(folder.Status(), at.status);
  return {};
}

}  // namespace qvfile
