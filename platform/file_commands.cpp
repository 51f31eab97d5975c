// The file commands that Fortran calls: status, folders, deletion, dates,
// access and the command interpreter. Each reports the C error number.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/sysport.h"
#include "platform/sysport_detail.h"

using sysport_detail::command_path;

namespace {

int error_or_zero(int result) { return result == 0 ? 0 : (errno ? errno : EIO); }

// Stats a command's expanded path through the I/O table; the C error number or 0.
int stat_command_path(const char* path, size_t text_length, const int* length, struct stat& status) {
  std::string expanded = command_path(path, text_length, length);
  errno = 0;
  if (ap_the_stat_func(expanded.c_str(), &status) != 0) return errno ? errno : ENOENT;
  return 0;
}

void fcusta_body(const char* path, size_t text_length, const int* length, int* identity, int* kind, int* error) {
  if (!error) return;
  try {
    struct stat status {};
    if ((*error = stat_command_path(path, text_length, length, status))) return;
    if (identity) {
      identity[0] = static_cast<int>(status.st_dev & 0xFFFF);
      identity[1] = static_cast<int>(status.st_ino & 0xFFFF);
    }
    if (kind) {
      mode_t type = status.st_mode & S_IFMT;
      *kind = type == S_IFREG || type == 0 ? 1 : type == S_IFDIR ? 0 : -1;
    }
  } catch (...) {
    *error = ENOMEM;
  }
}

void fcumkd_body(const char* path, size_t text_length, const int* length, int* error) {
  if (!error) return;
  try {
    // 0777 under the umask; no chmod to 0777, which would open the folder to everyone.
    *error = error_or_zero(mkdir(command_path(path, text_length, length).c_str(), 0777));
  } catch (...) {
    *error = ENOMEM;
  }
}

void fcudel_body(const char* path, size_t text_length, const int* length, const int* is_file, int* error) {
  if (!error) return;
  try {
    std::string expanded = command_path(path, text_length, length);
    errno = 0;
    int result = is_file && *is_file ? ap_the_unlink_func(expanded.c_str()) : rmdir(expanded.c_str());
    *error = error_or_zero(result);
  } catch (...) {
    *error = ENOMEM;
  }
}

// The path as written, lexically normal: "link/.", "link/./" and
// "link/sub/.." all name the link itself, which the tree removal must see
// (never the folder it points at). Dots are resolved on the text, as the
// user wrote it, before anything is looked at.
std::string lexically_normal(const std::string& path) {
  if (path.empty()) return path;
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// Whether the path as the system resolves it and its lexically normal form
// lead to one place: "x/link/.." is the folder above the link's target for
// the system, and "x" only as written.
bool same_place(const std::string& written, const std::string& normal) {
  struct stat a {
  }, b{};
  if (stat(written.c_str(), &a) != 0) return stat(normal.c_str(), &b) != 0;
  return stat(normal.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void fcuddl_body(const char* path, size_t text_length, const int* length, int* result) {
  if (!result) return;
  try {
    const std::string written = command_path(path, text_length, length);
    std::string expanded = lexically_normal(written);
    // What is left of "." or "x/.." names the current folder or one above
    // it by dots alone: no tree the caller named.
    const std::string last = std::filesystem::path(expanded).filename().string();
    if (last == "." || last == ".." || !same_place(written, expanded) ||
        !sysport_detail::may_remove_tree(expanded.c_str())) {
      *result = 1;
      return;
    }
    std::error_code error;
    std::filesystem::remove_all(expanded, error);  // never follows a symbolic link
    struct stat status {};
    *result = error || lstat(expanded.c_str(), &status) == 0 ? 1 : 0;
  } catch (...) {
    *result = 1;
  }
}

void fcudat_body(const char* path, size_t text_length, const int* length, const int* which, int* date, int* error) {
  if (!error) return;
  try {
    struct stat status {};
    if ((*error = stat_command_path(path, text_length, length, status))) return;
    // Linux keeps no creation time: the status-change time stands in for it.
    if (date) sysport_detail::date_array(which && *which == 1 ? status.st_ctime : status.st_mtime, false, date);
  } catch (...) {
    *error = ENOMEM;
  }
}

void fcdate_body(const char* path, size_t text_length, const int* length, const int* which, int* date,
                 int* error_class) {
  if (!error_class) return;
  if (!length || *length <= 0 || !which || (*which != 1 && *which != 2)) {
    *error_class = -1;
    return;
  }
  int error = 0;
  fcudat_body(path, text_length, length, which, date, &error);
  fcmcer(&error, error_class);
}

int accessc_body(const char* path, size_t path_length, const char* mode, size_t mode_length) {
  if (!path) return -1;
  try {
    // The whole given length: the first 1023 bytes of a longer path name another file.
    std::string tested(path, strnlen(path, path_length));
    int how = F_OK;
    if (mode && mode_length > 0) how = mode[0] == 'r' ? R_OK : mode[0] == 'w' ? W_OK : F_OK;
    return access(tested.c_str(), how) == 0 ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

}  // namespace

namespace sysport_detail {

bool may_remove_tree(const char* path) {
  if (!path || !*path) return false;
  struct stat status {
  }, root{};
  if (lstat(path, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  // "$DIR/" with DIR unset is "/", and "//" names it too.
  if (stat("/", &root) == 0 && root.st_dev == status.st_dev && root.st_ino == status.st_ino) return false;
  return true;
}

}  // namespace sysport_detail

extern "C" {

using sysport_detail::field_length;

int accessc(const char* path, int path_length, const char* mode, int mode_length) {
  return accessc_body(path, field_length(path_length), mode, field_length(mode_length));
}
int accessc_(const char* path, const char* mode, size_t path_length, size_t mode_length) {
  return accessc_body(path, path_length, mode, mode_length);
}

void fcusta(const char* path, int text_length, const int* length, int* identity, int* kind, int* error) {
  fcusta_body(path, field_length(text_length), length, identity, kind, error);
}
void fcusta_(const char* path, const int* length, int* identity, int* kind, int* error, size_t text_length) {
  fcusta_body(path, text_length, length, identity, kind, error);
}

void fcumkd(const char* path, int text_length, const int* length, int* error) {
  fcumkd_body(path, field_length(text_length), length, error);
}
void fcumkd_(const char* path, const int* length, int* error, size_t text_length) {
  fcumkd_body(path, text_length, length, error);
}

void fcudel(const char* path, int text_length, const int* length, const int* is_file, int* error) {
  fcudel_body(path, field_length(text_length), length, is_file, error);
}
void fcudel_(const char* path, const int* length, const int* is_file, int* error, size_t text_length) {
  fcudel_body(path, text_length, length, is_file, error);
}

void fcuddl(const char* path, int text_length, const int* length, int* result) {
  fcuddl_body(path, field_length(text_length), length, result);
}
void fcuddl_(const char* path, const int* length, int* result, size_t text_length) {
  fcuddl_body(path, text_length, length, result);
}

void fcudat(const char* path, int text_length, const int* length, const int* which, int* date, int* error) {
  fcudat_body(path, field_length(text_length), length, which, date, error);
}
void fcudat_(const char* path, const int* length, const int* which, int* date, int* error, size_t text_length) {
  fcudat_body(path, text_length, length, which, date, error);
}

void fcdate(const char* path, int text_length, const int* length, const int*, const int* which, int* date,
            int* error_class) {
  fcdate_body(path, field_length(text_length), length, which, date, error_class);
}
void fcdate_(const char* path, const int* length, const int*, const int* which, int* date, int* error_class,
             size_t text_length) {
  fcdate_body(path, text_length, length, which, date, error_class);
}

int g_system(const char* command) {
  if (!command) return -1;
  int status = system(command);
  if (status == -1) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // extern "C"
