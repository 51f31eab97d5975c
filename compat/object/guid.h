#pragma once
// 128-bit identifiers of classes and interfaces, written in the usual
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" text form.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvcom {

struct GUID {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  friend bool operator==(const GUID&, const GUID&) = default;
  friend auto operator<=>(const GUID&, const GUID&) = default;

  bool IsNull() const { return *this == GUID{}; }

  // Parses "{...}" or the bare form; case-insensitive hex. Nothing on bad text.
  static std::optional<GUID> Parse(std::string_view text);
  // Upper-case braced text, as class keys are written in the settings store.
  std::string ToString() const;
};

using IID = GUID;
using CLSID = GUID;

// Compile-time GUID from a braced literal; a malformed literal fails to compile.
consteval GUID MakeGuid(const char (&s)[39]) {
  auto hex = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
    throw "bad hex digit in GUID literal";
  };
  if (s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
    throw "bad GUID literal";
  auto read = [&](int pos, int digits) {
    unsigned long long v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + hex(s[pos + i]);
    return v;
  };
  GUID g;
  g.data1 = static_cast<std::uint32_t>(read(1, 8));
  g.data2 = static_cast<std::uint16_t>(read(10, 4));
  g.data3 = static_cast<std::uint16_t>(read(15, 4));
  g.data4[0] = static_cast<std::uint8_t>(read(20, 2));
  g.data4[1] = static_cast<std::uint8_t>(read(22, 2));
  for (int i = 0; i < 6; ++i) g.data4[2 + i] = static_cast<std::uint8_t>(read(25 + 2 * i, 2));
  return g;
}

}  // namespace qvcom
