/*
 * Finds function definitions by looking for the word "function" and stepping over comments,
 * without parsing the language. Both scans work the same way: from the current index they look up
 * the next keyword, line break and comment marks, let the nearest one decide, and move the index
 * past it until no keyword is left. Names go to a shared collector, which turns buffer indexes
 * into editor positions and builds the list text. The scans keep nothing between calls. The text
 * passed in must stay alive while a scan runs, as it is read through a view.
 */
#include "controls/macropad/qveScriptScan.h"

#include <algorithm>

namespace qvemacropad {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;
constexpr std::u16string_view kFunction = u"function";

bool IsWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
// ASCII letters alone count, so a name ends at the first accented letter.
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsNameChar(char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }

// Adds the name found at `start` (buffer index); its editor position counts
// one per line break, so the LFs before it are taken off.
class ScanResult {
 public:
  explicit ScanResult(std::u16string_view text) : text_(text) {}
  void Enter(std::size_t start, std::size_t end, bool listed) {
    std::u16string name(text_.substr(start, end - start));
    // In "function a(x) {}\r\nfunction  b ()" the "b" has index 28 with one LF before it, which
    // gives position 27.
    const auto position = static_cast<std::int32_t>(start - std::count(text_.begin(), text_.begin() + start, u'\n'));
    // emplace does not overwrite, so a repeated name keeps its first position, while the list
    // below gets a line for every listed occurrence.
    scan_.positions.emplace(name, position);
    if (listed) scan_.listText += name + u"|" + name + u"\n";
  }
  FunctionScan Take() { return std::move(scan_); }

 private:
  std::u16string_view text_;
  FunctionScan scan_;
};

std::size_t ReadName(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsNameChar(text[at])) ++at;
  return at;
}

std::size_t SkipWhite(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsWhite(text[at])) ++at;
  return at;
}

std::size_t Find(std::u16string_view text, std::u16string_view what, std::size_t from) {
  return from > text.size() ? npos : text.find(what, from);
}

}  // namespace

FunctionScan ScanJScriptFunctions(std::u16string_view text) {
  ScanResult result(text);
  std::size_t at = 0;
  // Past the block comment opening at `open`; npos without its end.
  const auto afterBlockComment = [&](std::size_t open) {
    const std::size_t close = Find(text, u"*/", open + 2);
    return close == npos ? npos : close + 2;
  };
  // An index of npos, set when a comment has no end, also ends this loop.
  while (at < text.size()) {
    const std::size_t f = Find(text, kFunction, at);
    if (f == npos) break;
    const std::size_t n = Find(text, u"\n", at);
    const std::size_t l = Find(text, u"//", at);
    const std::size_t b = Find(text, u"/*", at);
    // No keyword is left on this line, so it can be skipped whole, unless a block comment opens on
    // it: that one may run over later lines and hide keywords there.
    if (n != npos && n < f) {
      at = (b != npos && b < n) ? afterBlockComment(b) : n + 1;
      continue;
    }
    // The keyword is on this line but behind "//", so the scan goes on after the line's end.
    if (l != npos && l < f) {
      at = n == npos ? npos : n + 1;
      continue;
    }
    if (b != npos && b < f) {
      at = afterBlockComment(b);
      continue;
    }
    std::size_t p = f + kFunction.size();
    // This turns down "functional": white space must follow the keyword.
    if (p >= text.size() || !IsWhite(text[p])) {
      at = p;
      continue;
    }
    p = SkipWhite(text, p);
    if (p < text.size() && IsLetter(text[p])) {
      const std::size_t end = ReadName(text, p);
      const std::size_t next = SkipWhite(text, end);
      result.Enter(p, end, next < text.size() && text[next] == u'(');
      p = end;
    }
    at = p;
  }
  return result.Take();
}

FunctionScan ScanVBScriptFunctions(std::u16string_view text) {
  // Lowering ASCII letters keeps the length, so an index found in the copy is valid in the
  // original, from which names are taken with their case.
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  const std::u16string_view low(lower);
  ScanResult result(text);
  std::size_t at = 0;
  while (at < low.size()) {
    const std::size_t f = Find(low, kFunction, at);
    if (f == npos) break;
    const std::size_t n = Find(low, u"\n", at);
    const std::size_t q = Find(low, u"'", at);
    const std::size_t e = Find(low, u"end", at);
    // npos is the largest value, so a mark that does not occur cannot be the minimum; `f` is known
    // to exist here.
    const std::size_t first = std::min({f, n, q, e});
    if (first == n) {
      at = n + 1;
    } else if (first == q) {
      const std::size_t lineEnd = Find(low, u"\n", q);
      at = lineEnd == npos ? npos : lineEnd + 1;
    } else if (first == e) {
      std::size_t p = e + 3;
      while (p < low.size() && low[p] == u' ') ++p;
      // "End Function" is stepped over as a unit; otherwise its second word would pass for the
      // start of a definition.
      if (low.substr(p, kFunction.size()) == kFunction) p += kFunction.size();
      at = p;
    } else {
      std::size_t p = f + kFunction.size();
      if (p >= low.size() || !IsWhite(low[p])) {
        at = p;
        continue;
      }
      while (p < low.size() && low[p] == u' ') ++p;
      if (p < low.size() && IsLetter(low[p])) {
        const std::size_t end = ReadName(low, p);
        result.Enter(p, end, true);
        p = end;
      }
      at = p;
    }
  }
  return result.Take();
}

}  // namespace qvemacropad
