/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and compares or changes the case of ASCII
 * letters. UTF-16 is the hub: the UTF-8 and Windows-1252 conversions into each other go through
 * it. Malformed UTF-8 and unpaired surrogates become U+FFFD instead of stopping a conversion,
 * while characters that Windows-1252 lacks become a replacement chosen by the caller and are
 * reported as lost. Runs of ASCII take faster paths with the same result.
 */
#include "compat/text/unicode.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qvtext {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Code points of bytes 0x80..0x9F in Windows-1252.
constexpr std::array<char16_t, 32> kHighTable = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // For U+1F600 the rest is 0xF600: its upper ten bits give D83D and its lower ten DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes one code point at `i`, advancing it; invalid input gives U+FFFD.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  // The caller guarantees that i is inside the text. At least this one byte is consumed, so the
  // calling loop moves on even over bad input.
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else
    return kReplacement;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return kReplacement;
    const auto b = static_cast<unsigned char>(s[i]);
    // The offending byte is not consumed and is decoded afresh: E2 82 followed by "z" gives one
    // U+FFFD and then "z".
    if ((b & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  // The lead test above lets C0 through, so the minimum has to refuse overlong forms here: C0 AF
  // would be 0x2F, below 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

}  // namespace

// Encodes whatever it is given, without a check: a surrogate would come out as three bytes that
// are not valid UTF-8. Utf16ToUtf8 therefore replaces unpaired ones before it calls this. U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no sequence gives more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // A run of ASCII widens unit by unit into space made for it at once.
    std::size_t run = i;
    while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    if (run > i) {
      const std::size_t at = out.size();
      out.resize(at + (run - i));
      for (std::size_t k = i; k < run; ++k) out[at + (k - i)] = static_cast<char16_t>(utf8[k]);
      i = run;
      continue;
    }
    AppendUtf16(out, DecodeUtf8(utf8, i));
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Only a first guess: a unit outside ASCII can need up to three bytes, and the string then
  // grows.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    // A run of ASCII narrows unit by unit into space made for it at once.
    std::size_t run = i;
    while (run < utf16.size() && utf16[run] < 0x80) ++run;
    if (run > i) {
      const std::size_t at = out.size();
      out.resize(at + (run - i));
      for (std::size_t k = i; k < run; ++k) out[at + (k - i)] = static_cast<char>(utf16[k]);
      // Stops one short of the run's end because the loop header adds one.
      i = run - 1;
      continue;
    }
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
        ++i;
      } else {
        cp = kReplacement;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += (b >= 0x80 && b <= 0x9F) ? kHighTable[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) { return Utf16ToUtf8(Cp1252ToUtf16(bytes)); }

namespace {

// The bits that are clear in four ASCII code units read as one word.
constexpr std::uint64_t kNonAsciiBits = 0xFF80FF80FF80FF80ull;

// Inlined into the conversion loop.
inline int ByteOfUnit(char16_t unit) {
  // Units 0x80 to 0x9F are not passed through, because those byte values stand for other
  // characters: 0x0081 is found in the table, while 0x0080 is not and gives -1.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (std::size_t k = 0; k < kHighTable.size(); ++k)
    if (kHighTable[k] == unit) return static_cast<int>(0x80 + k);
  return -1;
}

}  // namespace

int Cp1252FromUnit(char16_t unit) { return ByteOfUnit(unit); }

// Keeps what out already holds and appends at most one byte per unit. Returns true when at least
// one character had to be replaced.
bool AppendUtf16AsCp1252(std::u16string_view text, std::string& out, char replacement) {
  const std::size_t start = out.size();
  // Room for the longest result is made at once, because next points into the string and must stay
  // valid throughout the loop.
  out.resize(start + text.size());
  char* next = out.data() + start;
  bool lost = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // NC text is nearly all ASCII: four units at a time while it is.
    std::uint64_t four;
    // memcpy reads the four units without requiring alignment. The mask is the same for each unit,
    // so byte order does not matter, and the length test comes first so that nothing past the end
    // is read.
    while (i + 4 <= text.size() && (std::memcpy(&four, text.data() + i, sizeof four), (four & kNonAsciiBits) == 0)) {
      for (int k = 0; k < 4; ++k) next[k] = static_cast<char>(text[i + k]);
      next += 4;
      i += 4;
    }
    // The fast loop may have used up the text, and then there is no unit left to read below.
    if (i == text.size()) break;
    const char16_t u = text[i];
    const int b = ByteOfUnit(u);
    if (b >= 0) {
      *next++ = static_cast<char>(b);
      continue;
    }
    lost = true;
    *next++ = replacement;
    // A surrogate pair is one character: one replacement.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
  }
  // Cuts off the spare room: a replaced surrogate pair takes two units but leaves one byte.
  out.resize(static_cast<std::size_t>(next - out.data()));
  return lost;
}

std::string Utf16ToCp1252(std::u16string_view text, char replacement, bool* lossy) {
  std::string out;
  const bool lost = AppendUtf16AsCp1252(text, out, replacement);
  // Written in both cases, so the caller need not clear the flag beforehand.
  if (lossy) *lossy = lost;
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement, bool* lossy) {
  // Malformed UTF-8 arrives here as U+FFFD, which Windows-1252 lacks, so it is replaced and counts
  // as lost too.
  return Utf16ToCp1252(Utf8ToUtf16(utf8), replacement, lossy);
}

// Letters outside A to Z stay as they are, so U+00C9 and U+00E9 remain different when case is
// ignored.
char16_t AsciiToLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
char16_t AsciiToUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  return true;
}

// For bytes below 0x80 only. Where char is signed, a higher byte is sign-extended: 0xE9 would
// become U+FFE9.
std::u16string AsciiToU16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace qvtext
