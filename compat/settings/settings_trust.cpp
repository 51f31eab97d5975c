#include "compat/settings/settings_trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace qvsettings {
namespace {

bool OwnedByUserOrSuperuser(const struct stat& status) { return status.st_uid == ::geteuid() || status.st_uid == 0; }

// True when the group `gid` holds the user `owner` alone, as a user's
// private group does (where each user has a group of their own, umask 002
// makes files and folders group-writable): no one else can write through
// it. Every account whose primary group it is counts, and every member it
// lists; a group without any member holds no one in particular and does not
// count (as for Debian's ssh).
bool GroupHoldsOwnerAlone(gid_t gid, uid_t owner) {
  static std::mutex accounts;  // the account database is read through one cursor
  std::lock_guard lock(accounts);
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE) buffer.resize(buffer.size() * 2);
  if (!found) return false;
  std::vector<char> ownerBuffer(16384);
  passwd ownerEntry{};
  passwd* ownerFound = nullptr;
  while (::getpwuid_r(owner, &ownerEntry, ownerBuffer.data(), ownerBuffer.size(), &ownerFound) == ERANGE)
    ownerBuffer.resize(ownerBuffer.size() * 2);
  if (!ownerFound) return false;
  bool members = false;
  for (char** member = found->gr_mem; member && *member; ++member) {
    if (std::strcmp(*member, ownerFound->pw_name) != 0) return false;
    members = true;
  }
  std::vector<char> accountBuffer(16384);
  passwd account{};
  passwd* next = nullptr;
  bool others = false;
  ::setpwent();
  for (;;) {
    const int error = ::getpwent_r(&account, accountBuffer.data(), accountBuffer.size(), &next);
    if (error == ERANGE) {
      accountBuffer.resize(accountBuffer.size() * 2);
      continue;
    }
    if (error != 0 || !next) break;
    if (next->pw_gid != gid) continue;
    if (next->pw_uid != owner) {
      others = true;
      break;
    }
    members = true;
  }
  ::endpwent();
  return members && !others;
}

bool WritableByOthers(const struct stat& status) {
  if ((status.st_mode & S_IWOTH) != 0) return true;
  return (status.st_mode & S_IWGRP) != 0 && !GroupHoldsOwnerAlone(status.st_gid, status.st_uid);
}

}  // namespace

std::optional<std::string> WhyNotUsersOwn(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) return "its path cannot be made absolute";

  struct stat status {};
  if (::lstat(absolute.c_str(), &status) == 0) {
    // A link is never opened (the reader refuses it); what it is does not
    // matter here. A regular file must be the user's alone to write.
    if (!S_ISLNK(status.st_mode)) {
      if (!OwnedByUserOrSuperuser(status)) return "it belongs to another user";
      if (WritableByOthers(status)) return "other users may write to it";
    }
  } else if (errno != ENOENT) {
    return std::nullopt;  // not to be looked at: the reader says why
  }

  // The folders above it, each as it really is (links in the path resolved),
  // from the nearest one that exists.
  std::filesystem::path folder = absolute.parent_path();
  while (!folder.empty() && ::stat(folder.c_str(), &status) != 0 && folder != folder.root_path())
    folder = folder.parent_path();
  char resolved[PATH_MAX];
  if (!::realpath(folder.c_str(), resolved)) return std::nullopt;  // nothing can be read there either
  for (std::filesystem::path at = resolved;; at = at.parent_path()) {
    if (::stat(at.c_str(), &status) != 0) return std::nullopt;
    if (!OwnedByUserOrSuperuser(status)) return "its folder " + at.string() + " belongs to another user";
    if (WritableByOthers(status) && (status.st_mode & S_ISVTX) == 0)
      return "other users may write to its folder " + at.string();
    if (at == at.root_path()) break;
  }
  return std::nullopt;
}

}  // namespace qvsettings
