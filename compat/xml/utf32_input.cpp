/*
 * Turns UTF-32 bytes that arrive in chunks into UTF-8. Decode gathers four bytes at a time in
 * unit_, settles the byte order at the first whole unit and keeps the order and a partly filled
 * unit between calls, so one object serves one document from its start.
 */
#include "compat/xml/utf32_input.h"

#include "compat/text/unicode.h"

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
      // Big-endian 00 00 FE FF begins with zero, little-endian FF FE 00 00 does not.
      bigEndian_ = unit_[0] == 0;
    }
    const char32_t c =
        bigEndian_ ? (char32_t{unit_[0]} << 24) | (char32_t{unit_[1]} << 16) | (char32_t{unit_[2]} << 8) | unit_[3]
                   : (char32_t{unit_[3]} << 24) | (char32_t{unit_[2]} << 16) | (char32_t{unit_[1]} << 8) | unit_[0];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    qvtext::AppendUtf8(utf8, c);
  }
  return true;
}

}  // namespace qvxml::detail
