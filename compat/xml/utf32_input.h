#pragma once
// Internal to compat/xml: a document that starts with a UTF-32 byte order
// mark, as UTF-8 for the parser. libxml2 takes the mark FF FE 00 00 for
// UTF-16 and 00 00 FE FF for none, and finds such a document empty; it
// reads the UTF-8 given it instead (the mark comes through as UTF-8's).
#include <cstddef>
#include <string>

namespace qvxml::detail {

class Utf32Input {
 public:
  // Whether the first four bytes are a UTF-32 byte order mark.
  static bool StartsWithMark(const char* bytes, std::size_t size);

  // Appends the characters of the next bytes to `utf8`; a unit cut by the
  // chunk's end waits for the next. False at a unit that is no character
  // (beyond U+10FFFF, a surrogate).
  bool Decode(const char* bytes, std::size_t size, std::string& utf8);

 private:
  bool decided_ = false;
  bool bigEndian_ = false;
  unsigned char unit_[4] = {};
  std::size_t held_ = 0;
};

}  // namespace qvxml::detail
