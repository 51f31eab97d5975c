/*
 * Converts file names between the bytes of a system call and UTF-16, and renders them for
 * messages. On the way in, each well-formed UTF-8 sequence is decoded and any other byte becomes
 * one low surrogate; on the way out those units turn back into single bytes. Both directions leave
 * ordinary characters to the converters of unicode.h, which would put U+FFFD in place of malformed
 * input, so the code here sorts such input out first.
 */
#include "compat/text/path_text.h"

#include <cstdio>

#include "compat/text/unicode.h"

namespace qvtext {
namespace {

constexpr char16_t kFirstByteUnit = 0xDC80;  // byte 0x80
constexpr char16_t kLastByteUnit = 0xDCFF;   // byte 0xFF

bool IsByteUnit(char16_t unit) { return unit >= kFirstByteUnit && unit <= kLastByteUnit; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
// This range includes the byte units, so callers that tell the two apart test IsByteUnit first.
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the well-formed UTF-8 sequence of a character at `i`; 0
// when the bytes there are none (a lone continuation byte, a lead byte
// without its continuation, an overlong form, a surrogate, past U+10FFFF).
std::size_t ValidSequence(std::string_view bytes, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  std::size_t length;
  char32_t cp;
  char32_t min;
  // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and above only values past U+10FFFF,
  // so none of them counts as a lead byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else
    return 0;
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 AF decodes to 0x2F, which is below 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

void AppendEscape(std::u16string& out, const char* format, unsigned value) {
  char code[8];
  std::snprintf(code, sizeof code, format, value);
  for (const char* c = code; *c; ++c) out += static_cast<char16_t>(*c);
}

}  // namespace

std::u16string PathToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    const std::size_t length = ValidSequence(bytes, i);
    if (length == 0) {
      // One byte at a time: the next may start a character of its own.
      out += static_cast<char16_t>(0xDC00 + b);
      ++i;
      continue;
    }
    // Only a checked sequence gets here, so U+FFFD appears only if the name itself spells it.
    out += Utf8ToUtf16(bytes.substr(i, length));
    i += length;
  }
  return out;
}

std::optional<std::string> PathToBytes(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t text = 0;  // start of the characters not yet written
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    if (unit == 0) return std::nullopt;
    // Pairs go first because a second half can look like a byte unit: U+1F480 is D83D DC80, and
    // DC80 alone would be written as byte 0x80.
    if (IsHighSurrogate(unit)) {
      if (i + 1 >= path.size() || !IsLowSurrogate(path[i + 1])) return std::nullopt;
      ++i;  // a pair is a character, whatever its second half
    } else if (IsByteUnit(unit)) {
      // Writes the characters waiting since the last byte unit, then the byte. For "d", U+DCFC,
      // "se" this gives "d" and 0xFC, and sets text to 2; "se" follows after the loop.
      out += Utf16ToUtf8(path.substr(text, i - text));
      out += static_cast<char>(unit - 0xDC00);
      text = i + 1;
    } else if (IsLowSurrogate(unit)) {
      return std::nullopt;
    }
  }
  out += Utf16ToUtf8(path.substr(text));
  return out;
}

bool IsText(std::u16string_view path) {
  for (const char16_t unit : path)
    if (IsByteUnit(unit)) return false;
  return true;
}

std::u16string NotTextNameNotice(std::u16string_view path) {
  // The name goes through PathForMessage, so its control characters and stray bytes appear as
  // escapes inside the sentence.
  return u"The file " + PathForMessage(path) +
         u" is not opened: its name is not UTF-8 text, and the window holds names as text alone (qvlBatch opens it)";
}

std::u16string PathForMessage(std::u16string_view path) {
  std::u16string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i];
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
      AppendEscape(out, "\\x%02X", unit);
    } else if (IsByteUnit(unit)) {
      AppendEscape(out, "\\x%02X", unit - 0xDC00u);
    } else if (IsHighSurrogate(unit) && i + 1 < path.size() && IsLowSurrogate(path[i + 1])) {
      out += unit;
      // Taking the second half here keeps the next round from showing it as an escaped byte.
      out += path[++i];
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendEscape(out, "\\u%04X", unit);
    } else {
      out += unit;
    }
  }
  return out;
}

}  // namespace qvtext
