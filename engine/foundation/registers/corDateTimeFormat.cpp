#include "engine/foundation/registers/corDateTimeFormat.h"

#include <string>
#include <vector>

#include "compat/text/unicode.h"

namespace {

struct Rewrite {
  std::u16string_view token;
  std::u16string_view pattern;
  bool onlyIfPreviousFoundNone;
};

// In this order; each step sees the text the steps before it left.
constexpr Rewrite kRewrites[] = {
    {u"%", u"%%", false},    {u"System Time", u"%X", false}, {u"System Date", u"%x", false}, {u"hh", u"%I", false},
    {u"h", u"%#I", true},    {u"HH", u"%H", false},          {u"H", u"%#H", true},           {u"t", u"%p", false},
    {u"MM", u"%M", false},   {u"M", u"%#M", true},           {u"SS", u"%S", false},          {u"S", u"%#S", true},
    {u"dd", u"%d", false},   {u"d", u"%#d", true},           {u"a", u"%a", false},           {u"A", u"%A", false},
    {u"mm", u"%m", false},   {u"m", u"%#m", true},           {u"b", u"%b", false},           {u"B", u"%B", false},
    {u"yyyy", u"%Y", false}, {u"yy", u"%y", false},
};

// A piece of the text: literal text that later steps may still match, or a
// pattern that a step produced, which no later step touches.
struct Piece {
  std::u16string text;
  bool produced;
};

// Replaces every occurrence of the token in the literal pieces, left to right
// without overlaps; returns how many it replaced.
int ApplyRewrite(std::vector<Piece>& pieces, const Rewrite& rewrite) {
  int replaced = 0;
  std::vector<Piece> out;
  out.reserve(pieces.size());
  for (auto& piece : pieces) {
    if (piece.produced) {
      out.push_back(std::move(piece));
      continue;
    }
    std::size_t from = 0;
    for (std::size_t at; (at = piece.text.find(rewrite.token, from)) != std::u16string::npos;) {
      if (at > from) out.push_back({piece.text.substr(from, at - from), false});
      out.push_back({std::u16string(rewrite.pattern), true});
      from = at + rewrite.token.size();
      ++replaced;
    }
    if (from < piece.text.size()) out.push_back({piece.text.substr(from), false});
  }
  pieces = std::move(out);
  return replaced;
}

// "%#x" becomes "%-x"; "%%" stays as it is, so "%%#d" keeps its literal "#d".
std::string ToLibraryPattern(std::u16string_view pattern) {
  std::string utf8 = qvtext::Utf16ToUtf8(pattern);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    out += utf8[i];
    if (utf8[i] != '%' || i + 1 >= utf8.size()) continue;
    const char next = utf8[++i];
    out += next == '#' ? '-' : next;
  }
  return out;
}

}  // namespace

void DateFormatForDisplay(utlBstring& format) {
  std::vector<Piece> pieces{{format, false}};
  int previousFound = 0;
  for (const auto& rewrite : kRewrites) {
    if (rewrite.onlyIfPreviousFoundNone && previousFound > 0) {
      previousFound = 0;
      continue;
    }
    previousFound = ApplyRewrite(pieces, rewrite);
  }
  format.clear();
  for (const auto& piece : pieces) format += piece.text;
}

utlBstring FormatDateTime(std::u16string_view pattern, const std::tm& time) {
  const std::string libraryPattern = ToLibraryPattern(pattern);
  if (libraryPattern.empty()) return {};
  // strftime answers 0 both for a buffer too small and for an empty result,
  // so the buffer grows a bounded number of times.
  std::string buffer;
  for (std::size_t size = 64 + 4 * libraryPattern.size(); size <= 65536; size *= 4) {
    buffer.resize(size);
    const std::size_t written = std::strftime(buffer.data(), buffer.size(), libraryPattern.c_str(), &time);
    if (written > 0) return utlBstring::FromUtf8(std::string_view(buffer.data(), written));
  }
  return {};
}
