/*
 * Turns the mask text of a page into what the file dialogs work with. ParseFileMask splits it into
 * pairs; from these FileFiltersOf builds the filters to show, running each pattern through
 * MatchPatternsOf, and DefaultExtensionOf picks the extension for a chosen filter. The functions
 * keep no state and report no errors: unusable input yields fewer entries or an empty text.
 */
#include "controls/popups/qvlFileMask.h"

#include "compat/text/unicode.h"

std::vector<qvlFileMaskPair> ParseFileMask(std::u16string_view mask) {
  std::vector<std::u16string> fields;
  std::size_t start = 0;
  while (start < mask.size()) {
    std::size_t end = mask.find(u'\n', start);
    if (end == std::u16string_view::npos) end = mask.size();
    // Empty fields go before the pairing, so an empty pattern does not hold its place:
    // "A\n\nB\n*.b\n" pairs A with B and drops "*.b".
    if (end > start) fields.emplace_back(mask.substr(start, end - start));
    start = end + 1;
  }
  std::vector<qvlFileMaskPair> pairs;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) pairs.push_back({fields[i], fields[i + 1]});
  return pairs;
}

std::u16string DefaultExtensionOf(const std::vector<qvlFileMaskPair>& pairs, int index) {
  const std::size_t number = index <= 0 ? 1 : static_cast<std::size_t>(index);
  if (number > pairs.size()) return {};
  const std::u16string& pattern = pairs[number - 1].pattern;
  // Also keeps substr(2) below from throwing on a pattern shorter than two characters.
  if (pattern.size() <= 2) return {};
  std::u16string_view extension = std::u16string_view(pattern).substr(2);
  extension = extension.substr(0, extension.find(u';'));
  if (!extension.empty() && extension.front() == u'*') return {};
  return std::u16string(extension);
}

std::vector<std::u16string> MatchPatternsOf(std::u16string_view pattern) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  while (start <= pattern.size()) {
    std::size_t end = pattern.find(u';', start);
    if (end == std::u16string_view::npos) end = pattern.size();
    std::u16string_view piece = pattern.substr(start, end - start);
    while (!piece.empty() && piece.front() == u' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == u' ') piece.remove_suffix(1);
    start = end + 1;
    if (piece.empty()) continue;
    if (piece == u"*.*") {
      out.emplace_back(u"*");
      continue;
    }
    std::u16string glob;
    for (const char16_t c : piece) {
      const char16_t lower = qvtext::AsciiToLower(c), upper = qvtext::AsciiToUpper(c);
      // Only ASCII letters differ here; digits, "*" and "?" pass through, so "*.c1" becomes
      // "*.[cC]1".
      if (lower != upper) {
        glob += u'[';
        glob += lower;
        glob += upper;
        glob += u']';
      } else if (c == u'[') {
        glob += u"[[]";
      } else {
        glob += c;
      }
    }
    out.push_back(std::move(glob));
  }
  return out;
}

std::vector<qvlpopups::FileFilter> FileFiltersOf(const std::vector<qvlFileMaskPair>& pairs) {
  std::vector<qvlpopups::FileFilter> filters;
  for (const qvlFileMaskPair& pair : pairs) filters.push_back({pair.description, MatchPatternsOf(pair.pattern)});
  return filters;
}
