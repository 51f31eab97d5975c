#include "engine/foundation/formats/UnescapeText.h"

namespace {

// The value of an upper-case hexadecimal digit, or -1.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

utlBstring& UnescapeText(utlBstring& text) {
  std::size_t read = text.find(u'\\');
  if (read == utlBstring::npos) return text;
  // Escapes only shorten the text, so it is rewritten in one pass.
  std::size_t write = read;
  const std::size_t size = text.size();
  while (read < size) {
    const char16_t c = text[read];
    if (c != u'\\' || read + 1 == size) {
      text[write++] = c;
      ++read;
      continue;
    }
    const char16_t next = text[read + 1];
    switch (next) {
      case u'f':
        text[write++] = u'\f';
        read += 2;
        break;
      case u'n':
        text[write++] = u'\n';
        read += 2;
        break;
      case u'r':
        text[write++] = u'\r';
        read += 2;
        break;
      case u't':
        text[write++] = u'\t';
        read += 2;
        break;
      case u'v':
        text[write++] = u'\v';
        read += 2;
        break;
      case u'x': {
        const int high = read + 3 < size ? HexDigit(text[read + 2]) : -1;
        const int low = read + 3 < size ? HexDigit(text[read + 3]) : -1;
        if (high < 0 || low < 0) {
          // Not an escape: the backslash stays, and the scan goes on after it.
          text[write++] = c;
          ++read;
        } else {
          text[write++] = static_cast<char16_t>(high * 16 + low);
          read += 4;
        }
        break;
      }
      default:
        // The backslash goes; the character after it stays, unread as an escape.
        text[write++] = next;
        read += 2;
        break;
    }
  }
  text.resize(write);
  return text;
}

utlBstring& UnescapeListingText(utlBstring& text) {
  if (text.find(u"\\x") == utlBstring::npos) return UnescapeText(text);
  // An entity is longer than its escape: each "\xHH" that gives markup
  // becomes its entity first, and the other escapes resolve after.
  utlBstring spelt;
  spelt.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const int high = text[at] == u'\\' && at + 3 < text.size() && text[at + 1] == u'x' ? HexDigit(text[at + 2]) : -1;
    const int low = high >= 0 ? HexDigit(text[at + 3]) : -1;
    const char16_t given = static_cast<char16_t>(high * 16 + low);
    const char* entity = nullptr;
    if (low >= 0) {
      switch (given) {
        case u'&': entity = "&amp;"; break;
        case u'<': entity = "&lt;"; break;
        case u'>': entity = "&gt;"; break;
        case u'\'': entity = "&apos;"; break;
        case u'"': entity = "&quot;"; break;
        default: break;
      }
    }
    if (entity) {
      for (const char* c = entity; *c != 0; ++c) spelt += static_cast<char16_t>(*c);
      at += 3;
    } else {
      spelt += text[at];
      // An escaped backslash is a pair: its second half starts nothing.
      if (text[at] == u'\\' && at + 1 < text.size()) spelt += text[++at];
    }
  }
  text.swap(spelt);
  return UnescapeText(text);
}

void corProtectBackslashes(utlBstring& text, std::size_t from) {
  for (std::size_t at = text.find(u'\\', from); at != utlBstring::npos; at = text.find(u'\\', at + 2))
    text.insert(at, 1, u'\\');
}
