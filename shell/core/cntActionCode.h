#pragma once
// Action codes: two letters that name each command of the shell, packed
// into 16 bits as the first letter's code plus 256 times the second's (SN
// is 0x4E53). The packed code keys the shortcut table and the pages'
// handler map.
#include <cstdint>
#include <string>
#include <string_view>

using cntActionCode = std::uint16_t;

// Empty: 0; one letter: its code; letters after the second are ignored.
cntActionCode PackActionCode(std::u16string_view code);
// The letters of a packed code (one letter when the second byte is 0).
std::u16string UnpackActionCode(cntActionCode code);

constexpr cntActionCode ActionCode(char first, char second) {
  return static_cast<cntActionCode>(static_cast<std::uint8_t>(first) | static_cast<std::uint8_t>(second) << 8);
}
