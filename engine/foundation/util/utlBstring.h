#pragma once
// The engine's string: UTF-16 code units with value semantics. Ordering and
// equality are ordinal and case-sensitive, so maps keyed by it (registers,
// blocks, formats, tables, labels) look ids up exactly.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "compat/object/bstr.h"

class utlBstring : public std::u16string {
 public:
  utlBstring() = default;
  // A null C string is the empty string.
  utlBstring(const char16_t* text) : std::u16string(text ? text : u"") {}  // NOLINT
  utlBstring(const char16_t* text, std::size_t length) : std::u16string(text, length) {}
  utlBstring(std::u16string text) : std::u16string(std::move(text)) {}  // NOLINT
  utlBstring(std::u16string_view text) : std::u16string(text) {}        // NOLINT
  utlBstring(const qvcom::Bstr& text) : std::u16string(text.Str()) {}   // NOLINT

  operator qvcom::Bstr() const { return qvcom::Bstr(std::u16string_view(*this)); }  // NOLINT
  qvcom::Bstr ToBstr() const { return qvcom::Bstr(std::u16string_view(*this)); }
  std::string ToUtf8() const;
  static utlBstring FromUtf8(std::string_view utf8);

  // The decimal text of a 32-bit integer ("%i").
  static utlBstring FromInt(std::int32_t value);
};

// Equality of two texts by their code units at once (the character traits
// of char16_t compare unit by unit).
inline bool utlSameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

template <>
struct std::hash<utlBstring> {
  std::size_t operator()(const utlBstring& s) const noexcept { return std::hash<std::u16string>{}(s); }
};
