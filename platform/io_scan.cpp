// apIO::readline: one line split into fields, each converted into the target
// whose address follows the format. Numbers parse in the C locale.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/ap_io.h"
#include "platform/sysport_detail.h"

namespace {

// One less than the 1024-byte buffer of readline, so given text is cut to the same length as a
// line read.
constexpr size_t kLineLimit = 1023;

// The field's real value truncated toward zero; 0 for NaN or a value outside
// the 64-bit range (whose conversion would be undefined).
int64_t truncated(const std::string& field) {
  double value = strtod_l(field.c_str(), nullptr, sysport_detail::c_locale());
  // Both bounds are exactly 2 to the power 63, which a double can hold, while the largest 64-bit
  // integer would be rounded up.
  if (std::isnan(value) || !(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
  return static_cast<int64_t>(value);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Returns the number of fields met. It stops when the line or the format runs out, and targets not
// reached keep their values.
int apIO::readline(const char* given, const char* format_text, ...) {
  std::string line;
  if (given) {
    line.assign(given, strnlen(given, kLineLimit));
  } else {
    char buffer[1024];
    if (get_s(buffer) == apIO_READ_OK) line = buffer;
  }
  if (line.empty() || !format_text) return 0;

  va_list targets;
  va_start(targets, format_text);
  const size_t end = line.size();
  size_t position = 0;
  int count = 0;
  for (const char* f = format_text; *f && position < end; ++f) {
    char delimiter = 0;
    // The character after the opening parenthesis is the delimiter, and the closing one may be
    // left out: "(,)d" reads an integer between commas.
    if (*f == '(') {
      if (!*++f) break;
      delimiter = *f++;
      if (*f == ')') ++f;
    }
    char letter = *f;
    if (!letter) break;
    size_t start, stop;
    // Text before the first delimiter is skipped, and each field uses up its own pair. For 'ab'
    // 'cd' with a quote as delimiter, the first field runs from 1 to 3 and the search resumes at
    // 4, finding cd.
    if (delimiter) {
      size_t found = line.find(delimiter, position);
      start = found == std::string::npos ? end : found + 1;
      stop = start < end ? line.find(delimiter, start) : end;
      if (stop == std::string::npos) stop = end;
    } else {
      start = position;
      while (start < end && is_blank(line[start])) ++start;
      stop = start;
      while (stop < end && !is_blank(line[stop])) ++stop;
    }
    // Nothing is left for this letter, so it is not counted. An empty field between two delimiters
    // does count.
    if (start >= end) break;
    ++count;
    size_t field_end = stop;
    // Drops a single line-end character; the first test protects an empty field.
    if (field_end > start && (line[field_end - 1] == '\r' || line[field_end - 1] == '\n')) --field_end;
    const std::string field = line.substr(start, field_end - start);
    locale_t c = sysport_detail::c_locale();
    switch (letter) {
      case 'D':
      case 'l': *va_arg(targets, long*) = strtol_l(field.c_str(), nullptr, 10, c); break;
      case 'F':
      case 'f': *va_arg(targets, double*) = strtod_l(field.c_str(), nullptr, c); break;
      case 'L': {
        unsigned long* target = va_arg(targets, unsigned long*);
        const char* text = field.c_str();
        char* after = nullptr;
        unsigned long value = strtoul_l(text, &after, 10, c);
        if (after == text) --count;  // nothing converted: not counted, target untouched
        else
          *target = value;
        break;
      }
      // Numbers are read as reals, so "2.9" gives 2. Only the low 32 bits are kept: 4294967297
      // becomes 1.
      case 'd': *va_arg(targets, int*) = static_cast<int>(static_cast<uint32_t>(truncated(field))); break;
      case 'h': *va_arg(targets, short*) = static_cast<short>(static_cast<uint16_t>(truncated(field))); break;
      case 'U':
        *va_arg(targets, unsigned short*) = static_cast<unsigned short>(static_cast<uint16_t>(truncated(field)));
        break;
      case 'u': *va_arg(targets, unsigned*) = static_cast<uint32_t>(truncated(field)); break;
      // The target has to hold the field and its terminator, up to 1024 bytes.
      case 's': {
        char* target = va_arg(targets, char*);
        memcpy(target, field.c_str(), field.size() + 1);
        break;
      }
      // Copies the rest of the line, with the character that ended the field turned into a blank.
      // The position moves past this one field only: from "7 ab cd", "drs" gives 7, "ab cd" and
      // then "cd".
      case 'r': {
        char* target = va_arg(targets, char*);
        std::string rest = line.substr(start);
        if (stop < end) rest[stop - start] = ' ';
        if (!rest.empty() && rest.back() == '\n') rest.pop_back();
        memcpy(target, rest.c_str(), rest.size() + 1);
        break;
      }
      default: break;  // counted and skipped
    }
    position = stop + 1;
    if (position > end) break;
  }
  va_end(targets);
  return count;
}
