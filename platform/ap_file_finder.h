#pragma once
// apSplitPath splits a path into folder, name and extension; apFileFinder
// walks the entries of one folder whose names match a wildcard filter, with
// static checks on paths and filters.
#include <dirent.h>

#include "compat/basics/ut_string.h"
#include "platform/sysport.h"

// 0 folder; 3 exists, not a folder; 4 removal refused, not a file; 5 removal
// refused, a folder; 6 deleted; 7 deletion failed; 8 cannot be examined.
typedef int apFileError;

class SYSPORT_API apSplitPath {
 public:
  apSplitPath();
  ~apSplitPath();
  // Folder and extension start empty and the name invalid; '/' and '\' both
  // separate.
  void split_path(const utString& path, utString& directory, utString& name, utString& extension);
};

class SYSPORT_API apFileFinder {
 public:
  explicit apFileFinder(const utString& directory);
  apFileFinder(const utString& directory, const utString& filter);
  // It owns the open folder: a copy would close it twice.
  apFileFinder(const apFileFinder&) = delete;
  apFileFinder& operator=(const apFileFinder&) = delete;
  ~apFileFinder();

  // 1 when the next matching entry was found (it becomes the current one),
  // 0 at the end or when the folder cannot be searched.
  int next_file();
  int operator++();
  utString file_name() const;
  utString operator()() const;
  int invalid() const;
  void set_case_sensitive(int flag);
  int case_sensitive() const;

  static apFileError check_path_exists(const utString& path);
  static bool check_directory_exists(const utString& path);
  static bool check_file_exists(const utString& path);
  static apFileError remove_file(const utString& path);
  static bool check_filter_valid(const utString& filter);
  static bool check_filter_character_valid(char c);
  static bool check_path_valid(const utString& path);

 protected:
  void initialise(const utString& directory);
  int get_next_file();
  int filename_matches_filter(const char* name, const char* filter) const;
  int compare_char(char a, char b) const;

 private:
  DIR* search_ = nullptr;
  struct dirent* entry_ = nullptr;
  utString pattern_;
  utString filter_;
  int case_sensitive_ = 1;
};
