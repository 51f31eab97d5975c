#include "compat/settings/settings_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace qvsettings {
namespace {

bool OwnedByUserOrSuperuser(const struct stat& status) { return status.st_uid == ::geteuid() || status.st_uid == 0; }

bool WritableByOthers(const struct stat& status) { return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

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
