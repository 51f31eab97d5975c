/*
 * Converts between UTF-16 texts and the bytes Duktape holds, and moves them on and off its stack.
 * Encoding treats each code unit alone, so a surrogate pair takes six bytes; decoding reverses
 * this and also accepts four-byte sequences.
 */
#include "compat/script/script_text.h"

namespace qvscript::detail {

void AppendCesu8(std::string& out, std::u16string_view text) {
  out.reserve(out.size() + text.size());
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      // Surrogates come here too: D83D DE00 becomes ED A0 BD ED B8 80.
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
}

std::string ToCesu8(std::u16string_view text) {
  std::string out;
  AppendCesu8(out, text);
  return out;
}

std::u16string FromCesu8(std::string_view bytes) {
  std::u16string out;
  // Enough for any input, as no sequence yields more units than it has bytes.
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // The bounds check sends a sequence cut off at the end to the last branch: a final E2 82 gives
  // two U+FFFD.
  auto continuation = [&](std::size_t at) { return at < n && (p[at] & 0xC0) == 0x80; };
  for (std::size_t i = 0; i < n;) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
    } else if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
      out.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | (p[i + 1] & 0x3F)));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
      out.push_back(static_cast<char16_t>(((lead & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F)));
      i += 3;
    } else if ((lead & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      // F0 9F 98 80 gives 1F600, stored as D83D DE00; a value outside the range gives one U+FFFD
      // for all four bytes.
      const char32_t cp =
          ((lead & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        out.push_back(u'\uFFFD');
      }
      i += 4;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
    }
  }
  return out;
}

void PushText(duk_context* ctx, std::u16string_view text) {
  // Reused to keep its capacity between calls; Duktape copies the bytes when they are pushed.
  thread_local std::string buffer;
  buffer.clear();
  AppendCesu8(buffer, text);
  duk_push_lstring(ctx, buffer.data(), buffer.size());
}

std::string_view BytesAt(duk_context* ctx, duk_idx_t index) {
  // The view points into Duktape's own string, so it is valid only while that string stays
  // reachable.
  duk_size_t length = 0;
  const char* bytes = duk_get_lstring(ctx, index, &length);
  return bytes ? std::string_view(bytes, length) : std::string_view();
}

std::u16string TextAt(duk_context* ctx, duk_idx_t index) { return FromCesu8(BytesAt(ctx, index)); }

}  // namespace qvscript::detail
