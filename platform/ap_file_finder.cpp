/*
 * Splits paths, walks one folder's entries through a wildcard filter, and examines or deletes
 * paths by way of fcusta and fcudel. A finder opens its folder on the first next_file, not in the
 * constructor, then reads entry after entry until one matches; entry_ is the current one and
 * search_ stays open until the destructor. The folder and file checks and remove_file all rest on
 * the codes of check_path_exists.
 */
#include "platform/ap_file_finder.h"

#include <string.h>

#include "platform/sysport.h"

namespace {

constexpr char kFilterForbidden[] = "\"/:<>\\|";

bool empty(const utString& s) { return !s.valid() || s.length() == 0; }

}  // namespace

apSplitPath::apSplitPath() = default;
apSplitPath::~apSplitPath() = default;

void apSplitPath::split_path(const utString& path, utString& directory, utString& name, utString& extension) {
  // The results are reset before path is read, so none of them may be the same object as path.
  directory = "";
  extension = "";
  name.set_invalid();
  const char* text = path.valid() ? path.text() : "";
  int length = path.valid() ? path.length() : 0;
  int dot = -1;
  // Scans from the end and stops at the last separator, so only a dot behind it counts:
  // a/b.c/readme has no extension. In C:\data\part.rev.cut the dot is at 16 and the separator at
  // 7, which leaves 16 - 7 - 1 = 8 characters for the name, part.rev.
  for (int i = length - 1; i >= 0; --i) {
    if (text[i] == '.' && dot < 0) {
      dot = i;
      extension = utString(path, i + 1);
    } else if (text[i] == '/' || text[i] == '\\') {
      directory = utString(path, 0, i);
      name = utString(path, i + 1, (dot < 0 ? length : dot) - i - 1);
      return;
    }
  }
  // Without a separator the name is all that stands before the last dot, so .profile has an empty
  // name and the extension profile.
  name = utString(utStringArray{}, text, dot < 0 ? length : dot);
}

apFileFinder::apFileFinder(const utString& directory) : filter_("*") { initialise(directory); }

apFileFinder::apFileFinder(const utString& directory, const utString& filter) : filter_(filter) {
  initialise(directory);
}

apFileFinder::~apFileFinder() {
  if (search_) closedir(search_);
}

void apFileFinder::initialise(const utString& directory) {
  case_sensitive_ = 1;
  // get_next_file takes these two characters off again. An invalid directory leaves pattern_
  // invalid, and the search then ends at once.
  if (directory.valid()) pattern_ = directory + "/*";
  search_ = nullptr;
  entry_ = nullptr;
}

int apFileFinder::next_file() {
  if (!filter_.valid()) return 0;
  // When this runs out entry_ is null, so file_name() turns invalid at the end.
  while (get_next_file())
    if (filename_matches_filter(entry_->d_name, filter_.text())) return 1;
  return 0;
}

int apFileFinder::operator++() { return next_file(); }

utString apFileFinder::file_name() const { return entry_ ? utString(entry_->d_name) : utString(); }

utString apFileFinder::operator()() const { return file_name(); }

int apFileFinder::invalid() const { return search_ ? 0 : 1; }

void apFileFinder::set_case_sensitive(int flag) { case_sensitive_ = flag; }

int apFileFinder::case_sensitive() const { return case_sensitive_; }

int apFileFinder::get_next_file() {
  if (!search_) {
    if (entry_ || !pattern_.valid()) return 0;  // searched to the end, or nothing to search
    utString directory(pattern_, 0, pattern_.length() - 2);
    search_ = opendir(directory.length() ? directory.text() : "/");
    if (!search_) return 0;
  }
  // At the end the folder stays open and further calls get null again. After a failed opendir
  // search_ is still null, so the next call tries to open it anew.
  entry_ = readdir(search_);
  return entry_ ? 1 : 0;
}

// '*' matches any run of characters, '?' any one; matched by backtracking to
// the last star only, which gives the recursive rule's results in linear
// steps per star instead of exponential time.
int apFileFinder::filename_matches_filter(const char* name, const char* filter) const {
  if (!name || !filter) return 0;
  if (strcmp(filter, "*") == 0) return 1;
  const char* star = nullptr;
  const char* star_name = nullptr;
  while (*name) {
    if (*filter == '*') {
      // Notes where the filter goes on behind the star, which matches nothing at first.
      star = ++filter;
      star_name = name;
    } else if (*filter && (*filter == '?' || compare_char(*filter, *name))) {
      ++filter;
      ++name;
    } else if (star) {
      // On a mismatch the last star takes one more character and matching resumes behind it. With
      // *x against abc it takes a, b and c in turn; the name is then used up, and the x left over
      // gives 0.
      filter = star;
      name = ++star_name;
    } else {
      return 0;
    }
  }
  while (*filter == '*') ++filter;
  return *filter ? 0 : 1;
}

int apFileFinder::compare_char(char a, char b) const { return case_sensitive_ ? a == b : apchcasecmp(a, b) == 0; }

apFileError apFileFinder::check_path_exists(const utString& path) {
  if (!path.valid()) return 8;
  int length = path.length(), identity[2] = {0, 0}, kind = 0, error = 0;
  fcusta(path.text(), length, &length, identity, &kind, &error);
  if (error) return 8;
  return kind == 0 ? 0 : 3;
}

bool apFileFinder::check_directory_exists(const utString& path) {
  if (empty(path)) return false;
  // Trailing separators come off, so a folder is found with or without them. A path made of
  // separators alone would end up empty and is checked as given, which keeps / a folder.
  utString trimmed = path.remove_trailing_chars("/\\");
  return check_path_exists(trimmed.length() ? trimmed : path) == 0;
}

bool apFileFinder::check_file_exists(const utString& path) { return !empty(path) && check_path_exists(path) == 3; }

apFileError apFileFinder::remove_file(const utString& path) {
  // A folder gets 5, and a path that cannot be examined gets 4 from the next check; fcudel is
  // reached only for an existing entry that is not a folder.
  if (check_path_exists(path) == 0) return 5;
  if (!check_file_exists(path)) return 4;
  int length = path.length(), is_file = 1, error = 0;
  fcudel(path.text(), length, &length, &is_file, &error);
  return error ? 7 : 6;
}

bool apFileFinder::check_filter_valid(const utString& filter) {
  if (empty(filter)) return false;
  for (int i = 0; i < filter.length(); ++i)
    if (!check_filter_character_valid(filter.text()[i])) return false;
  return true;
}

bool apFileFinder::check_filter_character_valid(char c) {
  // One less than the array's size leaves out its closing zero byte.
  return !memchr(kFilterForbidden, c, sizeof kFilterForbidden - 1);
}

bool apFileFinder::check_path_valid(const utString& path) { return !empty(path); }
