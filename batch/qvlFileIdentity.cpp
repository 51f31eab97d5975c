/*
 * Identifies files by what stat reports and answers questions about a path from that: whether its
 * file changed, whether two paths meet in one file, whether it carries the failure banner and
 * whether it can be read. Changes and sameness both build on FileIdentityOf, where an empty result
 * stands for a file that cannot be reached.
 */
#include "batch/qvlFileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "compat/file/settling_file.h"
#include "compat/text/path_text.h"

namespace {

constexpr std::string_view kFailedBanner = "[ This file has been processed with errors!!! ]";
// A debug listing's banner stands after the listing's head, in a red division.
constexpr std::string_view kFailedListing =
    "<html><head><style></style></head><body><div style='background-color:#FF0000;color:#FFFF00;font:bold 16 "
    "Arial'>[ This file has been processed with errors!!! ]";

}  // namespace

std::optional<qvlFileIdentity> FileIdentityOf(std::u16string_view path) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  if (path.empty() || !name) return std::nullopt;
  struct stat status {};
  if (::stat(name->c_str(), &status) != 0) return std::nullopt;
  qvlFileIdentity identity;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
  identity.modifiedNs = std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
  identity.changedNs = std::int64_t{status.st_ctim.tv_sec} * 1000000000 + status.st_ctim.tv_nsec;
  identity.size = status.st_size;
  identity.regularFile = S_ISREG(status.st_mode);
  return identity;
}

bool ChangedSince(std::u16string_view path, const std::optional<qvlFileIdentity>& before, bool confirm) {
  const auto changed = [&] { return FileIdentityOf(path) != before; };
  // Empty results compare equal, so a file that was missing and still is has not changed, while
  // one that has appeared since has.
  if (!confirm || !before) return changed();
  return qvfile::ChangesOnAWatch(before->changedNs, changed);
}

bool IsSymbolicLink(std::u16string_view path) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  struct stat status {};
  return !path.empty() && name && ::lstat(name->c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool NameSameFile(std::u16string_view first, std::u16string_view second) {
  const std::optional<qvlFileIdentity> a = FileIdentityOf(first);
  // The second path is looked up only when the first exists; two missing files are never the same.
  const std::optional<qvlFileIdentity> b = a ? FileIdentityOf(second) : std::nullopt;
  return a && b && a->SameFileAs(*b);
}

bool IsMarkedAsFailed(std::u16string_view path) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  if (!name) return false;
  std::ifstream file(*name, std::ios::binary);
  std::string start(kFailedListing.size(), '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  // Cut to what was read: a shorter file, or one that did not open, leaves a shorter or empty text
  // that cannot equal the full listing head.
  start.resize(static_cast<std::size_t>(file.gcount()));
  return start.starts_with(kFailedBanner) || start == kFailedListing;
}

int ReadingError(std::u16string_view path, qvfile::LinkAtName link) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  if (!name) return EINVAL;  // refused before: such a path is never taken
  int fd = -1;
  switch (qvfile::OpenInput(*name, &fd, link)) {
    case qvfile::InputKind::kRegular: ::close(fd); return 0;
    case qvfile::InputKind::kFolder: return EISDIR;
    case qvfile::InputKind::kNotRegular: return kNotRegularFile;
    case qvfile::InputKind::kCannotOpen: break;
  }
  // Never 0 here, since 0 tells the caller that the file is readable.
  return errno != 0 ? errno : EIO;
}
