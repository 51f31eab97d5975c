#include "batch/qvlInputFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "compat/text/path_text.h"

namespace {

constexpr std::u16string_view kInputExtensions[] = {u"cut", u"xml", u"cxm"};

}  // namespace

bool IsInputFileName(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return false;
  const std::u16string_view extension = name.substr(dot + 1);
  return std::find(std::begin(kInputExtensions), std::end(kInputExtensions), extension) != std::end(kInputExtensions);
}

std::optional<std::vector<qvlInputEntry>> ListInputFiles(std::u16string_view folder) {
  const std::optional<std::string> path = qvtext::PathToBytes(folder);
  if (!path) return std::nullopt;
  DIR* listing = ::opendir(path->c_str());
  if (!listing) return std::nullopt;
  // Each name is looked at in the folder that was listed, without following
  // a link: what a link leads to is never an input of this run.
  std::vector<std::pair<std::string, bool>> found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (!IsInputFileName(qvtext::PathToUtf16(name))) continue;
    struct stat status {};
    if (::fstatat(::dirfd(listing), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) found.emplace_back(name, S_ISLNK(status.st_mode));
  }
  ::closedir(listing);
  // By the names' bytes: UTF-8 names come in code-point order.
  std::sort(found.begin(), found.end());
  std::vector<qvlInputEntry> entries;
  entries.reserve(found.size());
  for (const auto& [name, link] : found) entries.push_back({qvtext::PathToUtf16(name), link});
  return entries;
}

bool InputFolderIsOthersLink(std::u16string_view folder) {
  std::optional<std::string> path = qvtext::PathToBytes(folder);
  if (!path) return false;
  // "in/" and "in/." follow a link at "in" as "in" does.
  for (;;) {
    while (path->size() > 1 && path->back() == '/') path->pop_back();
    if (path->size() > 1 && path->ends_with("/.")) path->resize(path->size() - 2);
    else
      break;
  }
  struct stat link {};
  if (::lstat(path->c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  const std::size_t separator = path->rfind('/');
  const std::string parent = separator == std::string::npos ? "." : separator == 0 ? "/" : path->substr(0, separator);
  struct stat holder {};
  if (::stat(parent.c_str(), &holder) != 0) return true;
  const uid_t user = ::geteuid();
  const auto usersOwn = [user](uid_t owner) { return owner == user || owner == 0; };
  if (!usersOwn(holder.st_uid)) return true;
  if ((holder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  // Where others may write, only a sticky folder keeps them from replacing
  // the user's own link.
  return (holder.st_mode & S_ISVTX) == 0 || !usersOwn(link.st_uid);
}

std::u16string FileInFolder(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'/') path += u'/';
  path += name;
  return path;
}

std::u16string OutputFileInFolder(std::u16string_view outputFolder, std::u16string_view inputName) {
  const std::size_t dot = inputName.rfind(u'.');
  std::u16string path = FileInFolder(outputFolder, inputName.substr(0, dot));
  path += u".tap";
  return path;
}
