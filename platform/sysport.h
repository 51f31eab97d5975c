/* libsysport: the functions on C types, the I/O table and the entries that
 * Fortran calls. This header compiles as C and as C++; the classes and the
 * functions on utString or streams are in the C++ headers beside it.
 *
 * An entry that Fortran calls exists in two forms over one body:
 *   name   each text's address directly followed by its length as an int
 *          passed by value, every other argument by address (as C calls it);
 *   name_  gfortran's form: the texts' lengths, as size_t, follow all other
 *          arguments in the order of the texts.
 * Fixed-length text fields are blank-padded and never read or written past
 * their length. No entry throws. */
#ifndef QUORVEL_PLATFORM_SYSPORT_H
#define QUORVEL_PLATFORM_SYSPORT_H

#include <stddef.h>
#include <sys/stat.h>

#define SYSPORT_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Replaceable low-level I/O functions ---- */

typedef int (*ap_open_func)(const char* path, int flags, ...);
typedef int (*ap_read_func)(int fd, void* buffer, unsigned count);
typedef int (*ap_write_func)(int fd, const void* buffer, unsigned count);
typedef int (*ap_stat_func)(const char* path, struct stat* result);
typedef int (*ap_close_func)(int fd);
typedef long (*ap_tell_func)(int fd);
typedef long (*ap_lseek_func)(int fd, long offset, int origin);
typedef int (*ap_truncate_func)(int fd, long size);
typedef long (*ap_commit_func)(int fd);
typedef int (*ap_unlink_func)(const char* path);
typedef int (*ap_chmod_func)(const char* path, int mode);
typedef int (*ap_isatty_func)(int fd);
typedef int (*ap_alt_handles_func)(void);

extern SYSPORT_API ap_open_func ap_the_open_func;
extern SYSPORT_API ap_read_func ap_the_read_func;
extern SYSPORT_API ap_write_func ap_the_write_func;
extern SYSPORT_API ap_stat_func ap_the_stat_func;
extern SYSPORT_API ap_close_func ap_the_close_func;
extern SYSPORT_API ap_tell_func ap_the_tell_func;
extern SYSPORT_API ap_lseek_func ap_the_lseek_func;
extern SYSPORT_API ap_truncate_func ap_the_truncate_func;
extern SYSPORT_API ap_commit_func ap_the_commit_func;
extern SYSPORT_API ap_unlink_func ap_the_unlink_func;
extern SYSPORT_API ap_chmod_func ap_the_chmod_func;
extern SYSPORT_API ap_isatty_func ap_the_isatty_func;
extern SYSPORT_API ap_alt_handles_func ap_the_alt_handles;

/* The default commit: does nothing and gives 0. */
SYSPORT_API long ap_default_commit(int fd);
/* Replaces all thirteen entries and gives 1; gives 0 and changes nothing when
 * open, read, write, stat, close, tell, lseek, unlink or alt_handles is null. */
SYSPORT_API int ap_iowrap_set_io_functions(ap_open_func open, ap_read_func read, ap_write_func write, ap_stat_func stat,
                                           ap_close_func close, ap_tell_func tell, ap_lseek_func lseek,
                                           ap_truncate_func truncate, ap_commit_func commit, ap_unlink_func unlink,
                                           ap_chmod_func chmod, ap_isatty_func isatty, ap_alt_handles_func alt_handles);
/* Wrappers forwarding to the table. A null truncate or chmod gives -1 with
 * ENOSYS, a null commit or isatty 0, a null alt_handles 0. */
SYSPORT_API int ap_open3(const char* path, int flags, int mode);
SYSPORT_API int ap_open2(const char* path, int flags);
SYSPORT_API int ap_read(int fd, void* buffer, unsigned count);
SYSPORT_API int ap_write(int fd, const void* buffer, unsigned count);
SYSPORT_API long ap_lseek(int fd, long offset, int origin);
SYSPORT_API int ap_truncate(int fd, long size);
SYSPORT_API long ap_commit(int fd);
SYSPORT_API int ap_close(int fd);
SYSPORT_API int ap_stat(const char* path, struct stat* result);
SYSPORT_API long ap_tell(int fd);
SYSPORT_API int ap_unlink(const char* path);
SYSPORT_API int ap_chmod(const char* path, int mode);
SYSPORT_API int ap_isatty(int fd);
SYSPORT_API int ap_iowrap_alt_handles(void);

/* ---- Characters and strings (case folding is ASCII only) ---- */

SYSPORT_API int apchcasecmp(char a, char b);
SYSPORT_API int apstrcasecmp(const char* a, const char* b);
SYSPORT_API int apstrncasecmp(const char* a, const char* b, int count);
/* The 0-based position just after the first occurrence of sub in text; 0 when
 * there is none or text is empty. */
SYSPORT_API int appos(const char* sub, const char* text);
/* Replaces text[first..last] by replacement; text must hold the result. */
SYSPORT_API void apstrrep(char* text, int first, int last, const char* replacement);
/* The count (1 to 10) strings joined, allocated with malloc (release with
 * free); null for another count or a null string. */
SYSPORT_API char* apconcat(int count, const char* first, ...);
SYSPORT_API void apgsub(char* text, char from, char to);
/* Mode 1: a-z become A-Z in the field; any other mode: A-Z become a-z. */
SYSPORT_API void ccase(char* field, int field_length, const int* mode);
SYSPORT_API void ccase_(char* field, const int* mode, size_t field_length);
/* The field's length without trailing blanks. */
SYSPORT_API int ncha(const char* field, int field_length);
SYSPORT_API int ncha_(const char* field, size_t field_length);

/* ---- Path expansion and file commands ----
 * Paths expand ~, $NAME and whole-text variable names. A command uses the
 * separate length behind the path text (cut to the text's length; a text of
 * length 0 is empty) and reports the C error number in its error argument. */

/* Expand the first length characters of source into destination (1024 bytes);
 * an expansion that does not fit gives an empty text. */
SYSPORT_API void fc_env_variable(const char* source, int length, char* destination);
/* fc_env_variable, then every backslash becomes a slash. */
SYSPORT_API void fc_process_pathname(const char* source, int length, char* destination);
SYSPORT_API void iochsl(char* text, int text_length, const int* count);
SYSPORT_API void iochsl_(char* text, const int* count, size_t text_length);
/* 0 when the access (mode r: read, w: write, else existence) is allowed. */
SYSPORT_API int accessc(const char* path, int path_length, const char* mode, int mode_length);
SYSPORT_API int accessc_(const char* path, const char* mode, size_t path_length, size_t mode_length);
/* identity: device and inode (low 16 bits); kind: 1 file, 0 folder, -1 other. */
SYSPORT_API void fcusta(const char* path, int text_length, const int* length, int* identity, int* kind, int* error);
SYSPORT_API void fcusta_(const char* path, const int* length, int* identity, int* kind, int* error, size_t text_length);
SYSPORT_API void fcumkd(const char* path, int text_length, const int* length, int* error);
SYSPORT_API void fcumkd_(const char* path, const int* length, int* error, size_t text_length);
SYSPORT_API void fcudel(const char* path, int text_length, const int* length, const int* is_file, int* error);
SYSPORT_API void fcudel_(const char* path, const int* length, const int* is_file, int* error, size_t text_length);
/* Removes a folder and everything below it; result 0 when it is all gone. */
SYSPORT_API void fcuddl(const char* path, int text_length, const int* length, int* result);
SYSPORT_API void fcuddl_(const char* path, const int* length, int* result, size_t text_length);
/* date: year, month, day, hour, minute, second, 0 of the status-change time
 * (which 1) or the modification time (otherwise), local time. */
SYSPORT_API void fcudat(const char* path, int text_length, const int* length, const int* which, int* date, int* error);
SYSPORT_API void fcudat_(const char* path, const int* length, const int* which, int* date, int* error,
                         size_t text_length);
SYSPORT_API void fcdate(const char* path, int text_length, const int* length, const int* unused, const int* which,
                        int* date, int* error_class);
SYSPORT_API void fcdate_(const char* path, const int* length, const int* unused, const int* which, int* date,
                         int* error_class, size_t text_length);
SYSPORT_API void fcuerr(const int* error, int* error_class, int* number);
SYSPORT_API void fcuerr_(const int* error, int* error_class, int* number);
SYSPORT_API void fcmcer(const int* error, int* error_class);
SYSPORT_API void fcmcer_(const int* error, int* error_class);
/* Runs the command through /bin/sh: its exit status, 128 + signal when a
 * signal ended it, -1 when no shell ran. */
SYSPORT_API int g_system(const char* command);

/* ---- Dates (seconds since 1970 as 32-bit values) ---- */

/* date: year, month, day, hour, minute, second, millisecond (0); all -1 when
 * the time cannot be converted. */
SYSPORT_API void ut_date_array(int seconds, int utc, int* date);
/* 1 and the seconds, or 0 and seconds 0 when the date does not convert or
 * falls outside the 32-bit range. */
SYSPORT_API int ut_date_seconds(const int* date, int flag, int* seconds);
/* The present local time as "Www Mmm dd hh:mm:ss yyyy\n" and a NUL, at most
 * field_length bytes of it. */
SYSPORT_API void apdate(char* field, int field_length);
SYSPORT_API void apdate_(char* field, size_t field_length);
/* The present local time as "DD MMM YYYY HH.MM.SS", blank-padded. */
SYSPORT_API void ddate(char* field, int field_length);
SYSPORT_API void ddate_(char* field, size_t field_length);

/* ---- Elapsed time ---- */

/* Seconds since 1970 on the wall clock, to the millisecond. */
SYSPORT_API void timedp(double* seconds);
SYSPORT_API void timedp_(double* seconds);
/* Sleeps that many milliseconds (0 or less: returns at once). */
SYSPORT_API void apwait(const int* milliseconds);
SYSPORT_API void apwait_(const int* milliseconds);

/* ---- Periodic alarms: the tick source ---- */

typedef void (*ap_alarm_callback)(void);
/* The tick callback of apAlarm. */
SYSPORT_API void ap_alarm_handler(void);
/* Starts the tick thread on the first call; a non-zero period (seconds) sets
 * the interval and resumes the tick, zero pauses it. */
SYSPORT_API void ap_alarm(int period, ap_alarm_callback callback);

/* ---- Formatted console output ---- */

/* printf-style text through a console channel (C locale numbers). */
SYSPORT_API void apprintf(const char* format, ...);
/* The library's own formatting (see apIO::pass_args) through a console channel. */
SYSPORT_API void apoutstring(const char* format, ...);

/* ---- Host, user and system ---- */

typedef enum apWinVersionVal {
  apWIN_NEITHER = 1,
  apWIN_NT_OTHER = 2,
  apWIN_95_0 = 3,
  apWIN_95_OTHER = 4,
  apWIN_NT3 = 5,
  apWIN_NT4 = 6,
  apWIN_NT5 = 7
} apWinVersionVal;

/* The host name, kept after the first successful call; null when unknown. */
SYSPORT_API const char* ap_gethostname(void);
/* Always null: no host type is defined here. */
SYSPORT_API const char* ap_gethosttype(void);
/* 1 when LOGONSERVER (without leading slashes) equals COMPUTERNAME ignoring case. */
SYSPORT_API int apIsLocalLogonNT(void);
/* Always null: Linux accounts carry no logon domain. */
SYSPORT_API char* apgetdomain(void);
/* The account name ("USERERROR") and full name (the account name when none is
 * known, "NAMEERROR"), both allocated with malloc for the caller to free. */
SYSPORT_API void apgetuser(char** user, char** full_name);
/* The effective user's full name into buffer; 1 and its length in size, or 0. */
SYSPORT_API int ap_getusername_GetFullName(char* buffer, int* size);
/* The full name of the account user (256-byte buffer): bytes written with the
 * terminator, or 0. */
SYSPORT_API int ap_getusername_NameFromDomain(const char* user, const char* domain, char* full_name);
/* Always 1: neither Windows family. */
SYSPORT_API apWinVersionVal apWinVersion(void);

/* ---- Break requests ---- */

typedef void (*ApBreakHandlerFunction)(int level);
typedef void (*ApBreakCheckerFunction)(void* data);
SYSPORT_API void ApBreakHandler(ApBreakHandlerFunction handler);
/* -1 raises the level by one; the handler hears of a level above 0. */
SYSPORT_API void apbrks(const int* level);
SYSPORT_API void apbrks_(const int* level);
SYSPORT_API void ApBreakChecker(ApBreakCheckerFunction checker, void* data);
SYSPORT_API void apbrkc(void);
SYSPORT_API void apbrkc_(void);
SYSPORT_API int ap_break_query(void);
SYSPORT_API int ap_querying_break(void);
SYSPORT_API void apbrkq(int* level);
SYSPORT_API void apbrkq_(int* level);
SYSPORT_API void apbrkn(int* level);
SYSPORT_API void apbrkn_(int* level);

/* ---- Small functions ---- */

/* A pseudo-random number from 0 to 1 inclusive. */
SYSPORT_API double ap_random(void);
/* Changes to path, or to HOME for null: 0, or -1 on failure. */
SYSPORT_API int apchdir(const char* path);

/* ---- Host, user and argument entries ---- */

SYSPORT_API void apghnm(char* field, int field_length, int* count);
SYSPORT_API void apghnm_(char* field, int* count, size_t field_length);
SYSPORT_API void apghtp(char* field, int field_length, int* count);
SYSPORT_API void apghtp_(char* field, int* count, size_t field_length);
SYSPORT_API void apgtun(char* user, int user_length, char* name, int name_length);
SYSPORT_API void apgtun_(char* user, char* name, size_t user_length, size_t name_length);
/* Both by value: a C main hands its arguments over once. */
SYSPORT_API void argsgi(int count, char** vector);
SYSPORT_API void nargq(int* count);
SYSPORT_API void nargq_(int* count);
/* Argument index into buffer with a terminator, cut to buffer_length - 1
 * bytes; length = bytes copied, or -1 (empty buffer) for an index out of range. */
SYSPORT_API void argget(const int* index, char* buffer, int buffer_length, int* length);
SYSPORT_API void argget_(const int* index, char* buffer, int* length, size_t buffer_length);
SYSPORT_API char** argsge(int* count);
SYSPORT_API char** argsge_(int* count);
SYSPORT_API char** get_argv(void);
SYSPORT_API int get_argc(void);

#ifdef __cplusplus
}
#endif

#endif
