/*
 * Checks a chunked byte stream for well-formed UTF-8. Check passes over ASCII, lets a lead byte
 * set how many bytes must follow and the range of the next one, then tests each following byte;
 * this state lives in members, so a sequence may span calls. Refuse records the bytes and their
 * place.
 */
#include "compat/xml/utf8_input.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qvxml::detail {

bool Utf8Input::Check(const char* bytes, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    if (needed_ == 0) {
      // Mostly ASCII: eight bytes at a time while none has its high bit.
      while (size - i >= 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, bytes + i, 8);
        if ((eight & 0x8080808080808080ULL) != 0) break;
        i += 8;
      }
      if (i == size) break;
      const auto lead = static_cast<unsigned char>(bytes[i]);
      if (lead < 0x80) {
        ++i;
        continue;
      }
      held_ = 0;
      sequence_[held_++] = lead;
      low_ = 0x80;
      high_ = 0xBF;
      // The well-formed sequences of Unicode's table 3-7.
      if (lead >= 0xC2 && lead <= 0xDF) {
        needed_ = 1;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed_ = 2;
        if (lead == 0xE0) low_ = 0xA0;   // shorter forms are overlong
        if (lead == 0xED) high_ = 0x9F;  // surrogates
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed_ = 3;
        if (lead == 0xF0) low_ = 0x90;
        if (lead == 0xF4) high_ = 0x8F;  // beyond U+10FFFF
      } else {
        return Refuse(i);
      }
      ++i;
      continue;
    }
    const auto next = static_cast<unsigned char>(bytes[i]);
    sequence_[held_++] = next;
    // The lead lies held_ - 1 bytes back: a bad third byte at i = 5 gives offset 3. At i = 0 the
    // lead came with an earlier chunk, hence 0.
    if (next < low_ || next > high_) return Refuse(i + 1 >= held_ ? i + 1 - held_ : 0);
    // Only the second byte can have a narrowed range.
    low_ = 0x80;
    high_ = 0xBF;
    --needed_;
    ++i;
  }
  return true;
}

bool Utf8Input::Refuse(std::size_t offset) {
  faultOffset_ = offset;
  fault_ = "The document holds bytes that are no UTF-8 character:";
  for (std::size_t k = 0; k < held_; ++k) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X", sequence_[k]);
    fault_ += hex;
  }
  return false;
}

}  // namespace qvxml::detail
