#pragma once
// The text of a real as the program model writes it: "%.20g", without the C
// library's locale. Twenty significant digits give back the same double
// when read, so a value may travel as this text or as the number itself.
#include <array>
#include <charconv>
#include <string_view>

namespace qvtext {

using RealTextBuffer = std::array<char16_t, 64>;

inline std::u16string_view RealText(double value, RealTextBuffer& out) {
  char digits[64];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 20).ptr;
  std::size_t n = 0;
  for (const char* p = digits; p != end && n < out.size(); ++p) out[n++] = static_cast<char16_t>(*p);
  return std::u16string_view(out.data(), n);
}

}  // namespace qvtext
