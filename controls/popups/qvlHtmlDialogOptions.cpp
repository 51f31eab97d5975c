/*
 * Reads the options text pair by pair and writes the recognised values into the caller's request.
 * ApplyHtmlDialogOptions cuts out name and value, Lower and Trimmed make the name comparable, and
 * Pixels or YesNo converts the value. A value that does not convert leaves its field untouched, so
 * the request must already hold its defaults; when a name comes twice, the later usable value
 * stands.
 */
#include "controls/popups/qvlHtmlDialogOptions.h"

#include <optional>
#include <string>

#include "compat/text/unicode.h"

namespace qvlpopups {
namespace {

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

// Any character outside ASCII becomes "?", which matches no option name, digit or flag word.
std::string Lower(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c < 128 ? (c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c) : '?');
  return out;
}

// Whole pixels, "px" optional; nothing for another unit or no number.
std::optional<std::int32_t> Pixels(std::u16string_view value) {
  std::string text = Lower(value);
  if (text.size() > 2 && text.ends_with("px")) text.resize(text.size() - 2);
  // Trimmed again because cutting "px" can leave a blank: "300 px" becomes "300 " and then "300".
  text = Lower(Trimmed(qvtext::Utf8ToUtf16(text)));
  const bool negative = !text.empty() && text[0] == '-';
  // Rejects an empty text and a lone "-"; at most nine characters keep the number within
  // 999999999, which fits 32 bits.
  if (text.size() == static_cast<std::size_t>(negative) || text.size() > 9) return std::nullopt;
  std::int32_t number = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    number = number * 10 + (text[i] - '0');
  }
  return negative ? -number : number;
}

std::optional<bool> YesNo(std::u16string_view value) {
  const std::string text = Lower(value);
  if (text == "yes" || text == "1" || text == "on" || text == "true") return true;
  if (text == "no" || text == "0" || text == "off" || text == "false") return false;
  return std::nullopt;
}

}  // namespace

void ApplyHtmlDialogOptions(std::u16string_view options, HtmlDialogRequest* request) {
  while (!options.empty()) {
    const std::size_t end = std::min(options.find(u';'), options.size());
    const std::u16string_view pair = options.substr(0, end);
    options.remove_prefix(std::min(end + 1, options.size()));
    const std::size_t colon = pair.find_first_of(u":=");
    if (colon == std::u16string_view::npos) continue;
    const std::string name = Lower(Trimmed(pair.substr(0, colon)));
    const std::u16string_view value = Trimmed(pair.substr(colon + 1));
    if (name == "dialogwidth" || name == "dialogheight") {
      if (const auto pixels = Pixels(value); pixels && *pixels > 0)
        (name == "dialogwidth" ? request->width : request->height) = *pixels;
    } else if (name == "dialogleft" || name == "dialogtop") {
      // Zero and negative positions are valid, so the has flags, not the value, tell that one was
      // given.
      if (const auto pixels = Pixels(value)) {
        (name == "dialogleft" ? request->left : request->top) = *pixels;
        (name == "dialogleft" ? request->hasLeft : request->hasTop) = true;
      }
    } else if (name == "center" || name == "resizable") {
      if (const auto flag = YesNo(value)) (name == "center" ? request->center : request->resizable) = *flag;
    }
  }
}

}  // namespace qvlpopups
