// Expansion of environment references in paths, and the slash conversion.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/sysport.h"
#include "platform/sysport_detail.h"

namespace {

constexpr size_t kDestinationSize = 1024;
constexpr int kMaxReplacements = 63;

std::string variable(const std::string& name) {
  const char* value = getenv(name.c_str());
  return value ? value : "";
}

// A whole text that names a variable becomes its value, and so on along the
// chain; from the second step on a one-character value is not taken.
std::string follow_names(const std::string& text) {
  std::string current = text;
  for (int step = 0; step < kMaxReplacements; ++step) {
    const char* value = getenv(current.c_str());
    if (!value) break;
    if (step > 0 && strlen(value) == 1) break;
    current = value;
  }
  return current;
}

void copy_out(const std::string& expanded, char* destination, bool slashes) {
  if (!destination) return;
  // Never a cut path: the first 1023 bytes of a longer one can name another file.
  if (expanded.size() >= kDestinationSize) {
    destination[0] = '\0';
    return;
  }
  memcpy(destination, expanded.c_str(), expanded.size() + 1);
  if (slashes)
    for (char* p = destination; *p; ++p)
      if (*p == '\\') *p = '/';
}

void iochsl_body(char* text, size_t count) {
  if (!text) return;
  // UTF-8 never hides a backslash byte inside a character.
  for (size_t i = 0; i < count; ++i)
    if (text[i] == '\\') text[i] = '/';
}

}  // namespace

namespace sysport_detail {

size_t explicit_length(const char* text, size_t text_length, const int* length) {
  if (!text || !length) return 0;
  size_t n = field_length(*length);
  if (n > text_length) n = text_length;
  return strnlen(text, n);
}

std::string expand_path(const char* source, size_t length) {
  if (!source) return std::string();
  std::string text(source, strnlen(source, length));
  if (text.empty()) return text;
  if (text[0] == '~') return variable("HOME") + text.substr(1);
  if (text[0] == '$') {
    size_t slash = text.find('/');
    std::string name = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    return variable(name) + (slash == std::string::npos ? std::string() : text.substr(slash));
  }
  return follow_names(text);
}

std::string command_path(const char* path, size_t text_length, const int* length) {
  return expand_path(path, explicit_length(path, text_length, length));
}

}  // namespace sysport_detail

extern "C" {

void fc_env_variable(const char* source, int length, char* destination) {
  try {
    copy_out(sysport_detail::expand_path(source, sysport_detail::field_length(length)), destination, false);
  } catch (...) {
    if (destination) destination[0] = '\0';
  }
}

void fc_process_pathname(const char* source, int length, char* destination) {
  try {
    copy_out(sysport_detail::expand_path(source, sysport_detail::field_length(length)), destination, true);
  } catch (...) {
    if (destination) destination[0] = '\0';
  }
}

void iochsl(char* text, int text_length, const int* count) {
  iochsl_(text, count, sysport_detail::field_length(text_length));
}

void iochsl_(char* text, const int* count, size_t text_length) {
  if (!count) return;
  // Never past the field, an empty one included.
  size_t n = sysport_detail::field_length(*count);
  if (n > text_length) n = text_length;
  iochsl_body(text, n);
}

}  // extern "C"
