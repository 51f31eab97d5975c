// The host, user and argument entries that Fortran calls, filling
// blank-padded fields.
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "platform/sysport.h"
#include "platform/sysport_detail.h"

using sysport_detail::field_length;
using sysport_detail::fill_field;

namespace {

// Set by argsgi and read by the argument entries below. The vector is kept as a pointer, not
// copied, so the caller's array must outlive its use here.
std::atomic<int> g_argc{0};
std::atomic<char**> g_argv{nullptr};

// The count is the number of characters taken from the text, without padding: a 12-character name
// in a field of 8 gives 8. A null text counts 0.
void host_field(const char* text, char* field, size_t length, int* count) {
  if (!field && length > 0) return;
  size_t n = text ? strnlen(text, length) : 0;
  fill_field(field, length, text ? text : "", n);
  if (count) *count = static_cast<int>(n);
}

// A text longer than its field: its first length - 1 characters and a blank.
void user_field(const char* text, char* field, size_t length) {
  if (!field || length == 0) return;
  size_t n = strlen(text);
  // In a field of 8, a text of 8 fills it whole, while one of 9 keeps 7 characters.
  if (n > length) n = length - 1;
  fill_field(field, length, text, n);
}

// apgetuser hands over two strings that are freed here. They start as null, so one left unset
// becomes an empty text and its free does nothing.
void apgtun_body(char* user, size_t user_length, char* name, size_t name_length) {
  char* user_text = nullptr;
  char* name_text = nullptr;
  apgetuser(&user_text, &name_text);
  user_field(user_text ? user_text : "", user, user_length);
  user_field(name_text ? name_text : "", name, name_length);
  free(user_text);
  free(name_text);
}

void argget_body(const int* index, char* buffer, long long buffer_length, int* length) {
  int count = g_argc;
  char** vector = g_argv;
  if (buffer_length <= 0 || !buffer) {
    // With no room to copy into, length only tells whether the argument exists: 0 if so, -1 if
    // not.
    if (length) *length = index && *index >= 0 && *index < count ? 0 : -1;
    return;
  }
  if (!index || *index < 0 || *index >= count || !vector || !vector[*index]) {
    buffer[0] = '\0';
    if (length) *length = -1;
    return;
  }
  // One byte is held back for the NUL: "abcdef" in a buffer of 4 becomes "abc" with length 3.
  size_t n = strnlen(vector[*index], static_cast<size_t>(buffer_length - 1));
  memcpy(buffer, vector[*index], n);
  buffer[n] = '\0';
  if (length) *length = static_cast<int>(n);
}

}  // namespace

extern "C" {

void apghnm(char* field, int field_length_, int* count) {
  host_field(ap_gethostname(), field, field_length(field_length_), count);
}
void apghnm_(char* field, int* count, size_t length) { host_field(ap_gethostname(), field, length, count); }
void apghtp(char* field, int field_length_, int* count) {
  host_field(ap_gethosttype(), field, field_length(field_length_), count);
}
void apghtp_(char* field, int* count, size_t length) { host_field(ap_gethosttype(), field, length, count); }

void apgtun(char* user, int user_length, char* name, int name_length) {
  apgtun_body(user, field_length(user_length), name, field_length(name_length));
}
void apgtun_(char* user, char* name, size_t user_length, size_t name_length) {
  apgtun_body(user, user_length, name, name_length);
}

void argsgi(int count, char** vector) {
  g_argv = vector;
  // A null vector or a negative count is stored as no arguments, so argget then rejects every
  // index.
  g_argc = vector && count > 0 ? count : 0;
}

void nargq(int* count) {
  if (count) *count = g_argc;
}
void nargq_(int* count) { nargq(count); }

void argget(const int* index, char* buffer, int buffer_length, int* length) {
  argget_body(index, buffer, buffer_length, length);
}
void argget_(const int* index, char* buffer, int* length, size_t buffer_length) {
  // The copied length is returned as an int, so larger sizes are capped at INT_MAX.
  argget_body(index, buffer,
              buffer_length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<long long>(buffer_length), length);
}

// Returns the stored vector itself, so changes made through it are seen by argget.
char** argsge(int* count) {
  if (count) *count = g_argc;
  return g_argv;
}
char** argsge_(int* count) { return argsge(count); }

char** get_argv(void) { return g_argv; }
int get_argc(void) { return g_argc; }

}  // extern "C"
