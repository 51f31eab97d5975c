// Character and string utilities, and the two functions on blank-padded
// fields that Fortran calls.
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "platform/ap_string.h"
#include "platform/sysport.h"
#include "platform/sysport_detail.h"

using sysport_detail::field_length;
using sysport_detail::to_lower;

namespace {

// Characters compare as signed whatever the architecture's char is.
int signed_order(char a, char b) { return static_cast<signed char>(a) < static_cast<signed char>(b) ? -1 : 1; }

void ccase_body(char* field, size_t length, const int* mode) {
  if (!field || !mode) return;
  for (size_t i = 0; i < length; ++i) field[i] = *mode == 1 ? sysport_detail::to_upper(field[i]) : to_lower(field[i]);
}

// Only blanks count as padding; a trailing tab or NUL stays part of the length. A field of nothing
// but blanks gives 0.
int ncha_body(const char* field, size_t length) {
  if (!field) return 0;
  while (length > 0 && field[length - 1] == ' ') --length;
  return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

void gsub(char* text, size_t length, char from, char to) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] == from) text[i] = to;
}

}  // namespace

// Cuts a longer text and pads a shorter one, with no terminator: "abcde" in 3 bytes gives "abc",
// and "ab" in 4 gives "ab" and two blanks.
void sysport_detail::fill_field(char* field, size_t length, const char* text, size_t text_length) {
  if (!field) return;
  size_t n = text_length < length ? text_length : length;
  memcpy(field, text, n);
  memset(field + n, ' ', length - n);
}

extern "C" {

// NUL sorts before any other character, and two NULs give -1 rather than 0, so a caller comparing
// strings has to stop before both have ended.
int apchcasecmp(char a, char b) {
  a = to_lower(a);
  b = to_lower(b);
  if (a && b) return a == b ? 0 : signed_order(a, b);
  return a ? 1 : -1;
}

int apstrcasecmp(const char* a, const char* b) {
  if (!a || !b) return 0;
  // Runs while either string has characters left, yet never passes the shorter one's end: there
  // one side is NUL and the other is not, which reaches the return.
  for (; *a || *b; ++a, ++b) {
    if (*a == *b) continue;
    char la = to_lower(*a), lb = to_lower(*b);
    if (la == lb && la) continue;
    return la && (!lb || static_cast<signed char>(lb) < static_cast<signed char>(la)) ? 1 : -1;
  }
  return 0;
}

int apstrncasecmp(const char* a, const char* b, int count) {
  if (!a || !b) return 0;
  // The condition ends the loop when both strings are finished, so apchcasecmp never gets two NULs
  // from here. A count of 0 or less compares nothing and gives 0.
  for (int i = 0; i < count && (a[i] || b[i]); ++i) {
    if (int r = apchcasecmp(a[i], b[i])) return r;
  }
  return 0;
}

int appos(const char* sub, const char* text) {
  if (!sub || !text || !*text) return 0;
  // An empty sub gives the text's length, not 0.
  if (!*sub) return static_cast<int>(strnlen(text, INT_MAX));
  const char* found = strstr(text, sub);
  if (!found) return 0;
  // The position after the match: "." in "12.5" is found at 2 and gives 3.
  size_t end = static_cast<size_t>(found - text) + strlen(sub);
  return end > INT_MAX ? 0 : static_cast<int>(end);
}

void apstrrep(char* text, int first, int last, const char* replacement) {
  // A range outside the text is refused: moving from past its end would read
  // and write memory that is not the text's.
  if (!text || !replacement || first < 0 || last < first - 1) return;
  size_t length = strlen(text);
  // Widened before adding, since last + 1 would overflow an int at INT_MAX.
  size_t tail = static_cast<size_t>(static_cast<long long>(last) + 1);
  if (tail > length) return;
  size_t insert = strlen(replacement);
  // memmove copies in whichever direction never overwrites what is still to move.
  memmove(text + first + insert, text + tail, length - tail + 1);
  // Has to follow the move, or a longer replacement would overwrite the tail. For "abcdef", 1 to 2
  // and "XYZ", "def" and its NUL move from 3 to 4 first, giving "aXYZdef".
  memcpy(text + first, replacement, insert);
}

char* apconcat(int count, const char* first, ...) {
  if (count < 1 || count > 10) return nullptr;
  const char* parts[10] = {first};
  va_list args;
  va_start(args, first);
  // The count must match the strings actually passed; va_arg cannot detect a missing one.
  for (int i = 1; i < count; ++i) parts[i] = va_arg(args, const char*);
  va_end(args);
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    if (!parts[i]) return nullptr;
    total += strlen(parts[i]);
  }
  char* joined = static_cast<char*>(malloc(total + 1));
  if (!joined) return nullptr;
  char* end = joined;
  // stpcpy returns the address of the NUL it wrote, so each part starts there without a new scan
  // and the last one leaves the terminator.
  for (int i = 0; i < count; ++i) end = stpcpy(end, parts[i]);
  return joined;
}

void apgsub(char* text, char from, char to) {
  if (!text || from == to) return;
  gsub(text, strlen(text), from, to);
}

void ccase(char* field, int field_length_, const int* mode) { ccase_body(field, field_length(field_length_), mode); }
void ccase_(char* field, const int* mode, size_t length) { ccase_body(field, length, mode); }

int ncha(const char* field, int length) { return ncha_body(field, field_length(length)); }
int ncha_(const char* field, size_t length) { return ncha_body(field, length); }

}  // extern "C"

void apgsub(utString& text, char from, char to) {
  // Equal characters are ruled out before modify(), so a call that changes nothing leaves a shared
  // text shared.
  if (!text.valid() || from == to) return;
  text.modify();
  // After modify() the text is this string's own allocation, so writing is sound.
  gsub(const_cast<char*>(text.text()), static_cast<size_t>(text.length()), from, to);
}
