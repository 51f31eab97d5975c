#include "compat/xml/utf32_input.h"

namespace qvxml::detail {

bool Utf32Input::StartsWithMark(const char* bytes, std::size_t size) {
  if (size < 4) return false;
  const auto b = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  return (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
         (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF);
}

bool Utf32Input::Decode(const char* bytes, std::size_t size, std::string& utf8) {
  for (std::size_t i = 0; i < size; ++i) {
    unit_[held_++] = static_cast<unsigned char>(bytes[i]);
    if (held_ < 4) continue;
    held_ = 0;
    if (!decided_) {
      decided_ = true;
      bigEndian_ = unit_[0] == 0;
    }
    const char32_t c = bigEndian_ ? (char32_t{unit_[0]} << 24) | (char32_t{unit_[1]} << 16) |
                                        (char32_t{unit_[2]} << 8) | unit_[3]
                                  : (char32_t{unit_[3]} << 24) | (char32_t{unit_[2]} << 16) |
                                        (char32_t{unit_[1]} << 8) | unit_[0];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

}  // namespace qvxml::detail
