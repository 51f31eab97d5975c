#pragma once
// Helpers shared by the library's sources, and the seams through which the
// unit tests (linked to the sources directly) replace the clock and the
// roots the library reads. Nothing here is exported.
#include <limits.h>
#include <stddef.h>
#include <time.h>

#include <string>

namespace sysport_detail {

// A length a C caller passed as int: a negative one counts as 0.
inline size_t field_length(int length) { return length < 0 ? 0 : static_cast<size_t>(length); }

// The explicit length behind a path text, cut to the text's own length when
// that is known (non-zero), read no further than a NUL.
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

// Copies text into a blank-padded field of length bytes.
void fill_field(char* field, size_t length, const char* text, size_t text_length);

// Seams of the elapsed-time functions.
extern int (*clock_resolution)(clockid_t clock, struct timespec* resolution);
extern double (*wall_clock)();

}  // namespace sysport_detail
