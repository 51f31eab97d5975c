// apIO::pass_args, the library's own formatter: widths in parentheses (a
// positive width left-justifies), one letter per argument type, and R/r for a
// string with its control characters made visible.
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/ap_io.h"
#include "platform/sysport_detail.h"

namespace {

// Most characters accepted between the parentheses; a longer text is not a group.
constexpr int kMaxGroup = 10;
constexpr size_t kCollectSize = 1024;
constexpr int kNewlinesAtOnce = 31;

// A positive width left-justifies and a negative one right-justifies, the reverse of printf.
struct Group {
  int width = 0;
  int precision = 0;
  bool sign = false;
};

// The integer value of a group's text; a value beyond int counts as 0.
int group_number(const std::string& text) {
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would spoil a good
  // number. Text without digits gives 0.
  errno = 0;
  long long value = strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value <= INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

// Splits at the first dot: "+8.2" gives sign, width 8 and precision 2, while "-8" gives width -8
// and precision 0.
Group parse_group(const std::string& text) {
  Group group;
  group.sign = !text.empty() && text[0] == '+';
  size_t dot = text.find('.');
  std::string width = text.substr(0, dot);
  if (!width.empty() && width[0] == '+') width.erase(0, 1);
  group.width = group_number(width);
  if (dot != std::string::npos) group.precision = group_number(text.substr(dot + 1));
  return group;
}

// The separate declaration carries the attribute that makes the compiler check each call's
// arguments against spec.
std::string format(const char* spec, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* spec, ...) {
  va_list args;
  va_start(args, spec);
  std::string text = sysport_detail::format_text(spec, args);
  va_end(args);
  return text;
}

// Adds at most four characters, as 27 becomes <27>. The unsigned parameter keeps bytes above 127
// from counting as less than 32.
void append_escaped(std::string& out, unsigned char c) {
  switch (c) {
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
      if (c < 32) out += "<" + std::to_string(c) + ">";
      else
        out += static_cast<char>(c);
  }
}

}  // namespace

// The cursor comes by reference, so the caller's list moves on with each argument taken. Plain
// text gathers in literal and is flushed before each converted piece, which keeps the output in
// format order.
void apIO::pass_args(const char* format_text, va_list& cursor) {
  if (!format_text) return;
  std::string literal;
  auto flush = [&] {
    print_string(literal.c_str());
    literal.clear();
  };
  const char* p = format_text;
  while (*p) {
    if (*p != '%') {
      literal += *p++;
      continue;
    }
    ++p;
    if (!*p) {  // a '%' at the very end
      literal += '%';
      break;
    }
    Group group;
    if (*p == '(') {
      const char* start = p + 1;
      int n = 0;
      while (n < kMaxGroup && start[n] && start[n] != ')') ++n;
      // With eleven digits in the parentheses, the percent sign, the parenthesis and the first ten
      // digits become plain text, and scanning goes on at the eleventh.
      if (start[n] != ')') {
        // No group after all: the characters read are plain text.
        literal.append(p - 1, static_cast<size_t>(start + n - (p - 1)));
        p = start + n;
        continue;
      }
      group = parse_group(std::string(start, static_cast<size_t>(n)));
      p = start + n + 1;
    }
    char letter = *p;
    // The format ended right after a group: "%(5)" prints a lone percent sign and the group is
    // dropped.
    if (!letter) {
      literal += '%';
      break;
    }
    ++p;
    // printf left-justifies on a negative width, so the sign is turned: "%(8)d" with 42 passes -8
    // and gives 42 followed by six blanks.
    int width = -group.width;  // never INT_MIN: group_number refuses it
    std::string piece;
    switch (letter) {
      case '%': piece = "%"; break;
      case 'd':
      case 'h': piece = format("%*d", width, va_arg(cursor, int)); break;
      case 'D': piece = format("%*ld", width, va_arg(cursor, long)); break;
      case 'u': piece = format("%*u", width, va_arg(cursor, unsigned)); break;
      case 'L': piece = format("%*lu", width, va_arg(cursor, unsigned long)); break;
      case 'c': piece = format("%*c", width, static_cast<unsigned char>(va_arg(cursor, int))); break;
      case 's': {
        const char* text = va_arg(cursor, const char*);
        piece = format("%*s", width, text ? text : "");
        break;
      }
      case 'f':
      case 'F': {
        double value = va_arg(cursor, double);  // a float argument arrives promoted
        // Precision is 0 unless the group names one, so a plain "%f" prints 2.7 as 3.
        piece = group.sign ? format("%+*.*f", width, group.precision, value)
                           : format("%*.*f", width, group.precision, value);
        break;
      }
      case 'R':
      case 'r': {
        const char* text = va_arg(cursor, const char*);
        std::string collected;
        bool printed_early = false;
        for (const char* c = text ? text : ""; *c; ++c) {
          // Leaves room for the longest escape, four characters, and a terminator. The literal
          // must go out first, or this text would overtake it.
          if (collected.size() + 5 >= kCollectSize) {
            flush();
            print_string(collected.c_str());
            collected.clear();
            printed_early = true;
          }
          append_escaped(collected, static_cast<unsigned char>(*c));
        }
        // Once a part has been printed the width can no longer be applied to the whole, so the
        // remainder goes out as it is.
        piece = printed_early ? collected : format("%*s", width, collected.c_str());
        break;
      }
      // An unknown letter is printed with its percent sign and takes no argument, so later letters
      // still meet their own.
      default: piece = format("%%%c", letter);
    }
    flush();
    print_string(piece.c_str());
  }
  flush();
}

apIOCode apIO::put_s(const char* format_text, ...) {
  if (!output_) return state_ = apIO_NO_OUTPUT;
  va_list args;
  va_start(args, format_text);
  // Catching here ensures that va_end is reached.
  try {
    pass_args(format_text, args);
  } catch (...) {
  }
  va_end(args);
  return state_ = apIO_WRITTEN;
}

// Small counts go out as one string, larger ones a character at a time through put_c; zero and
// negative counts do nothing.
void apIO::newline(int count) {
  if (count <= 0) return;
  if (count <= kNewlinesAtOnce) {
    print_string(std::string(static_cast<size_t>(count), '\n').c_str());
    return;
  }
  for (int i = 0; i < count; ++i) put_c('\n');
}

// Calls pass_args directly, without the output_ test of put_s, and lets no exception through to a
// C caller.
extern "C" void apoutstring(const char* format_text, ...) {
  apIO console;
  va_list args;
  va_start(args, format_text);
  try {
    console.pass_args(format_text, args);
  } catch (...) {
  }
  va_end(args);
}
