#pragma once
// Text encodings at the edges of the system: UTF-8 (files, libxml2, the
// terminal), UTF-16 (the object layer's strings) and Windows-1252 (NC files
// and CLDATA text).
#include <string>
#include <string_view>

namespace qvtext {

// Invalid UTF-8 sequences become U+FFFD; nothing is dropped silently.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// One code point, as UTF-8, at the end of `out`.
void AppendUtf8(std::string& out, char32_t cp);

// Windows-1252 bytes to UTF-16/UTF-8. The five unassigned bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-16/UTF-8 to Windows-1252; a character outside the code page becomes
// `replacement` ('?'). `lossy` (optional) is set when that happened.
std::string Utf16ToCp1252(std::u16string_view text, char replacement = '?', bool* lossy = nullptr);
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?', bool* lossy = nullptr);
// The same conversion appended to `out`, for writers that reuse one buffer.
// Returns true when a character became `replacement`.
bool AppendUtf16AsCp1252(std::u16string_view text, std::string& out, char replacement = '?');

// One UTF-16 code unit to its Windows-1252 byte, or -1 when it has none.
int Cp1252FromUnit(char16_t unit);

// ASCII-only helpers for identifiers and keywords (no locale).
char16_t AsciiToLower(char16_t c);
char16_t AsciiToUpper(char16_t c);
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
std::u16string AsciiToU16(std::string_view ascii);

}  // namespace qvtext
