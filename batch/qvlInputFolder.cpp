#include "batch/qvlInputFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "compat/text/path_text.h"

namespace {

constexpr std::u16string_view kInputExtensions[] = {u"cut", u"xml", u"cxm"};
// As many links as the system follows in one path before it says ELOOP.
constexpr int kMostLinksFollowed = 40;

// The names of `path` between its '/', empty ones too.
std::deque<std::string> NamesOf(std::string_view path) {
  std::deque<std::string> names;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    names.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// True when the link `link` (its lstat) in the real folder `holder` may
// have been put there by another user: the folder is another user's, or
// others may write to it and it is not sticky (where they may not replace
// the user's own link), or the link in a sticky one is another user's.
bool IsOthersLink(const std::string& holder, const struct stat& link) {
  struct stat folder {};
  if (::stat(holder.c_str(), &folder) != 0) return true;
  const uid_t user = ::geteuid();
  const auto usersOwn = [user](uid_t owner) { return owner == user || owner == 0; };
  if (!usersOwn(folder.st_uid)) return true;
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  return (folder.st_mode & S_ISVTX) == 0 || !usersOwn(link.st_uid);
}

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
  const std::optional<std::string> path = qvtext::PathToBytes(folder);
  if (!path || path->empty()) return false;
  // The path walked as the system walks it: each name in the folder reached
  // so far (a real one: `reached` holds no link, "" is the root), each link
  // replaced by its target, ".." the parent of the folder reached. Every
  // link on the way is looked at, not only one at the end: with inlink a
  // link, "team/inlink/../in" goes where inlink points.
  std::string reached;
  if (path->front() != '/') {
    std::vector<char> cwd(PATH_MAX);
    while (!::getcwd(cwd.data(), cwd.size())) {
      if (errno != ERANGE) return false;
      cwd.resize(cwd.size() * 2);
    }
    reached = cwd.data();
    if (reached == "/") reached.clear();
  }
  std::deque<std::string> names = NamesOf(*path);
  for (int links = 0; !names.empty();) {
    const std::string name = std::move(names.front());
    names.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!reached.empty()) reached.erase(reached.rfind('/'));
      continue;
    }
    const std::string next = reached + "/" + name;
    struct stat entry {};
    // Nothing there: listing the folder says so.
    if (::lstat(next.c_str(), &entry) != 0) return false;
    if (!S_ISLNK(entry.st_mode)) {
      reached = next;
      continue;
    }
    if (IsOthersLink(reached.empty() ? "/" : reached, entry)) return true;
    // A loop: listing the folder fails as the system says.
    if (++links > kMostLinksFollowed) return false;
    std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(entry.st_size, PATH_MAX)) + 1);
    const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    const std::string_view text(target.data(), static_cast<std::size_t>(length));
    if (text.front() == '/') reached.clear();
    std::deque<std::string> targetNames = NamesOf(text);
    names.insert(names.begin(), targetNames.begin(), targetNames.end());
  }
  return false;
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
