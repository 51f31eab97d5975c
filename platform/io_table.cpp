// The table of descriptor-level file functions that the library calls instead
// of the C library's, with the exported wrappers that forward to it.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sysport.h"

namespace {

// Adapters of exactly the table's types around the C library's functions.
int default_open(const char* path, int flags, ...) {
  // The mode argument is read only when the flags call for one, since reading an argument that was
  // not passed is undefined. O_TMPFILE spans several bits, one shared with O_DIRECTORY, so the
  // whole mask is compared.
  mode_t mode = 0;
  if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return ::open(path, flags, mode);
}
int default_read(int fd, void* buffer, unsigned count) { return static_cast<int>(::read(fd, buffer, count)); }
int default_write(int fd, const void* buffer, unsigned count) { return static_cast<int>(::write(fd, buffer, count)); }
int default_stat(const char* path, struct stat* result) { return ::stat(path, result); }
int default_close(int fd) { return ::close(fd); }
// A seek by 0 from the current position reports the offset without moving it.
long default_tell(int fd) { return static_cast<long>(::lseek(fd, 0, SEEK_CUR)); }
long default_lseek(int fd, long offset, int origin) { return static_cast<long>(::lseek(fd, offset, origin)); }
int default_truncate(int fd, long size) { return ::ftruncate(fd, size); }
int default_unlink(const char* path) { return ::unlink(path); }
int default_chmod(const char* path, int mode) { return ::chmod(path, static_cast<mode_t>(mode)); }
int default_isatty(int fd) { return ::isatty(fd); }

// Result for an optional entry left null: the call fails as unsupported.
int not_available() {
  errno = ENOSYS;
  return -1;
}

}  // namespace

extern "C" {

// These are constant-initialized, so a wrapper called from another file's static constructor
// already finds them filled.
ap_open_func ap_the_open_func = default_open;
ap_read_func ap_the_read_func = default_read;
ap_write_func ap_the_write_func = default_write;
ap_stat_func ap_the_stat_func = default_stat;
ap_close_func ap_the_close_func = default_close;
ap_tell_func ap_the_tell_func = default_tell;
ap_lseek_func ap_the_lseek_func = default_lseek;
ap_truncate_func ap_the_truncate_func = default_truncate;
ap_commit_func ap_the_commit_func = ap_default_commit;
ap_unlink_func ap_the_unlink_func = default_unlink;
ap_chmod_func ap_the_chmod_func = default_chmod;
ap_isatty_func ap_the_isatty_func = default_isatty;
// Null only until a replacement: ap_iowrap_set_io_functions insists on this entry, though the
// default table has none.
ap_alt_handles_func ap_the_alt_handles = nullptr;

// Succeeds without touching the descriptor, so by default ap_commit forces nothing to disk.
long ap_default_commit(int) { return 0; }

// Replaces the whole table or nothing: the check comes before the first store, and 0 means the old
// entries still stand. Truncate, commit, chmod and isatty may be null, since their wrappers test
// for it. The stores take no lock, so the table should be set before other threads do I/O.
int ap_iowrap_set_io_functions(ap_open_func open_f, ap_read_func read_f, ap_write_func write_f, ap_stat_func stat_f,
                               ap_close_func close_f, ap_tell_func tell_f, ap_lseek_func lseek_f,
                               ap_truncate_func truncate_f, ap_commit_func commit_f, ap_unlink_func unlink_f,
                               ap_chmod_func chmod_f, ap_isatty_func isatty_f, ap_alt_handles_func alt_handles_f) {
  if (!open_f || !read_f || !write_f || !stat_f || !close_f || !tell_f || !lseek_f || !unlink_f || !alt_handles_f)
    return 0;
  ap_the_open_func = open_f;
  ap_the_read_func = read_f;
  ap_the_write_func = write_f;
  ap_the_stat_func = stat_f;
  ap_the_close_func = close_f;
  ap_the_tell_func = tell_f;
  ap_the_lseek_func = lseek_f;
  ap_the_truncate_func = truncate_f;
  ap_the_commit_func = commit_f;
  ap_the_unlink_func = unlink_f;
  ap_the_chmod_func = chmod_f;
  ap_the_isatty_func = isatty_f;
  ap_the_alt_handles = alt_handles_f;
  return 1;
}

// The mode is passed whatever the flags say; default_open reads it only when a file may be
// created.
int ap_open3(const char* path, int flags, int mode) { return ap_the_open_func(path, flags, mode); }
// Passes a mode of 0 so that a replacement which always reads a third argument finds one. With
// O_CREAT the new file would get no permission bits.
int ap_open2(const char* path, int flags) { return ap_the_open_func(path, flags, 0); }
int ap_read(int fd, void* buffer, unsigned count) { return ap_the_read_func(fd, buffer, count); }
int ap_write(int fd, const void* buffer, unsigned count) { return ap_the_write_func(fd, buffer, count); }
long ap_lseek(int fd, long offset, int origin) { return ap_the_lseek_func(fd, offset, origin); }
// Null means failure with ENOSYS here and in ap_chmod, because the caller must learn that nothing
// was changed.
int ap_truncate(int fd, long size) { return ap_the_truncate_func ? ap_the_truncate_func(fd, size) : not_available(); }
// With no entry there is nothing to flush, which counts as success.
long ap_commit(int fd) { return ap_the_commit_func ? ap_the_commit_func(fd) : 0; }
int ap_close(int fd) { return ap_the_close_func(fd); }
int ap_stat(const char* path, struct stat* result) { return ap_the_stat_func(path, result); }
long ap_tell(int fd) { return ap_the_tell_func(fd); }
int ap_unlink(const char* path) { return ap_the_unlink_func(path); }
int ap_chmod(const char* path, int mode) { return ap_the_chmod_func ? ap_the_chmod_func(path, mode) : not_available(); }
// Without an entry no descriptor counts as a terminal.
int ap_isatty(int fd) { return ap_the_isatty_func ? ap_the_isatty_func(fd) : 0; }
int ap_iowrap_alt_handles(void) { return ap_the_alt_handles ? ap_the_alt_handles() : 0; }

}  // extern "C"
