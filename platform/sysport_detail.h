#pragma once
// Helpers shared by the library's sources, and the seams through which the
// unit tests (linked to the sources directly) replace the clock and the
// roots the library reads. Nothing here is exported.
#include <limits.h>
#include <locale.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/types.h>
#include <time.h>

#include <string>

namespace sysport_detail {

// A length a C caller passed as int: a negative one counts as 0.
inline size_t field_length(int length) { return length < 0 ? 0 : static_cast<size_t>(length); }

// The explicit length behind a path text, cut to the text's own length (a
// text of length 0 is empty), read no further than a NUL.
size_t explicit_length(const char* text, size_t text_length, const int* length);

// ASCII only: folding other bytes would break UTF-8 characters.
inline char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Environment references expanded, with no length limit.
std::string expand_path(const char* source, size_t length);
// The path argument of a file command, expanded.
std::string command_path(const char* path, size_t text_length, const int* length);

// fcuddl's guard: false for an empty path, the root folder or a non-folder.
bool may_remove_tree(const char* path);

// A time as year, month, day, hour, minute, second, 0 (UTC or local; all -1
// when it cannot be converted).
void date_array(time_t seconds, bool utc, int* date);

// Copies text into a blank-padded field of length bytes.
void fill_field(char* field, size_t length, const char* text, size_t text_length);

// The C locale, made once: numbers are formatted and parsed in it whatever
// the program's locale.
locale_t c_locale();

// Switches the calling thread to the C locale while it lives.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(c_locale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

// printf-style formatting of the whole text, however long, in the C locale.
std::string format_text(const char* format, va_list args);

// An account of the account database (NSS).
struct Account {
  bool found = false;
  std::string name;
  std::string gecos;
  std::string home;
};
// Seams of the account and host lookups.
extern Account (*account_by_uid)(uid_t uid);
extern Account (*account_by_name)(const char* name);
extern int (*read_host_name)(char* buffer, size_t size);
// Drops the kept host name, so the next ap_gethostname reads it again (tests).
void forget_host_name();
// The effective user's account name; empty without an entry.
std::string account_name();

// Roots of the files the system queries read (tests point them at a fixture tree).
struct SystemRoots {
  std::string proc = "/proc";
  std::string sys = "/sys";
  std::string etc = "/etc";
  std::string usr_lib = "/usr/lib";
};
SystemRoots& system_roots();

// Seams of the elapsed-time functions.
extern int (*clock_resolution)(clockid_t clock, struct timespec* resolution);
extern double (*wall_clock)();

}  // namespace sysport_detail
