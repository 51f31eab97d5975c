#pragma once
// CLDATA texts are Windows-1252 bytes; the program model holds UTF-16.
#include <string_view>

#include "compat/text/unicode.h"
#include "engine/foundation/util/utlBstring.h"

// Appends the bytes as UTF-16; ASCII without a conversion call.
inline void trdAppendCp1252(utlBstring& out, std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) out.push_back(static_cast<char16_t>(c));
    else
      out += qvtext::Cp1252ToUtf16(std::string_view(&c, 1));
  }
}
