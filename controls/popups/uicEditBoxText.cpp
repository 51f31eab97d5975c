/*
 * Decides what text a numeric field may hold, in three steps that keep no state between calls. The
 * key filter judges one character against the text and selection, cleaning rebuilds the whole
 * text, and normalising rewrites the finished number. Cleaning is stricter in places: it drops a
 * plus that the filter lets through.
 */
#include "controls/popups/uicEditBoxText.h"

#include "compat/text/numbers.h"

namespace uicedit {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Rules out only the integer types, so type 7 keeps a point in cleaning, although the key filter
// takes one just for 2 and 4.
bool TakesPoint(std::int32_t type) { return type != 1 && type != 3; }
bool TakesSign(std::int32_t type) { return type != 3 && type != 4; }

}  // namespace

bool AcceptsTypedChar(std::int32_t type, const FieldState& field, char16_t typed) {
  if (type == 0) return true;
  const std::u16string_view text = field.text;
  // Also true for an empty field, where a sign passes for any type.
  const bool allSelected = field.selectionStart == 0 && field.selectionEnd == text.size();
  const bool caretAtStart = field.selectionStart == 0 && field.selectionEnd == 0;
  const bool isSigned = !text.empty() && (text[0] == u'-' || text[0] == u'+');
  if (typed == u'.') return (type == 2 || type == 4) && (allSelected || text.find(u'.') == std::u16string_view::npos);
  if (typed == u'-' || typed == u'+') return allSelected || (!isSigned && caretAtStart && TakesSign(type));
  return IsDigit(typed) || typed == u'\b';
}

CleanedText CleanText(std::int32_t type, std::u16string_view text, std::size_t caret) {
  CleanedText out;
  out.caret = caret;
  if (type == 0) {
    out.text = std::u16string(text);
    return out;
  }
  bool pointEntered = false;
  for (const char16_t c : text) {
    if ((c == u'.' || c == u',') && !pointEntered && TakesPoint(type)) {
      out.text += u'.';
      pointEntered = true;
      out.changed |= c == u',';
    } else if (c == u'-' && out.text.empty() && TakesSign(type)) {
      out.text += c;
    } else if (IsDigit(c)) {
      out.text += c;
    } else {
      out.changed = true;
      // Both positions count in the cleaned text. In "1.5" as type 1, caret 2 is past the kept "1"
      // when the point goes, so it drops to 1; caret 1 stays.
      if (out.caret > out.text.size()) --out.caret;
    }
  }
  return out;
}

std::u16string NormaliseNumber(std::u16string_view text) {
  std::u16string out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) out += text[i++];
  bool pointSeen = false;
  const std::size_t zeros = i;
  while (i < text.size() && text[i] == u'0') ++i;
  // Keeps one zero before the point: "-00.500" gives "-0." here and "-0.5" after trimming.
  if (i > zeros && i < text.size() && text[i] == u'.') {
    out += u"0.";
    pointSeen = true;
    ++i;
  }
  while (i < text.size() && IsDigit(text[i])) out += text[i++];
  if (!pointSeen && i < text.size() && text[i] == u'.') {
    out += text[i++];
    pointSeen = true;
  }
  out += text.substr(i);
  if (pointSeen) {
    while (!out.empty() && out.back() == u'0') out.pop_back();
    if (!out.empty() && out.back() == u'.') out += u'0';
  }
  // Also catches text without digits: "" and "-" both give "0".
  if (qvtext::ParseDoublePrefix(out) == 0.0) return u"0";
  return out;
}

}  // namespace uicedit
