/*
 * Escapes the caller's string in place, building a second string only once a character that needs
 * an entity is found.
 */
#include "engine/processing/template/XmlEscape.h"

#include <string_view>

namespace {

// An empty result means the character stands for itself.
std::u16string_view EntityOf(char16_t c) {
  switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'\'': return u"&apos;";
    case u'"': return u"&quot;";
    default: return {};
  }
}

}  // namespace

void XmlEscape(utlBstring& text) {
  std::size_t first = 0;
  while (first < text.size() && EntityOf(text[first]).empty()) ++first;
  if (first == text.size()) return;
  utlBstring escaped(std::u16string_view(text).substr(0, first));
  // Entities go to the new string and are not read again here, but a second call would turn &amp;
  // into &amp;amp;.
  for (std::size_t i = first; i < text.size(); ++i) {
    const std::u16string_view entity = EntityOf(text[i]);
    if (entity.empty()) escaped.push_back(text[i]);
    else
      escaped.append(entity);
  }
  text.swap(escaped);
}
