/*
 * Packs a command's letters into 16 bits, the first in the low byte, and unpacks them again; a
 * character above 0xFF loses its high byte.
 */
#include "shell/core/cntActionCode.h"

cntActionCode PackActionCode(std::u16string_view code) {
  if (code.empty()) return 0;
  std::uint16_t packed = static_cast<std::uint8_t>(code[0]);
  if (code.size() > 1) packed = static_cast<std::uint16_t>(packed | static_cast<std::uint8_t>(code[1]) << 8);
  return packed;
}

std::u16string UnpackActionCode(cntActionCode code) {
  std::u16string letters;
  if (code & 0xFF) letters += static_cast<char16_t>(code & 0xFF);
  if (code >> 8) letters += static_cast<char16_t>(code >> 8);
  return letters;
}
