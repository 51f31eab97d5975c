/*
 * Matches a pattern from its last element to its first while reading the text leftwards from the
 * caret. MatchBackward has ElementBefore cut one element off the pattern's end, takes the
 * characters that Matches accepts, and goes on with what remains of both. Text left over before
 * the match does not matter.
 */
#include "controls/macropad/qveBackwardMatcher.h"

namespace qvemacropad {

bool IsScriptWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

bool IsScriptWordChar(char16_t c) {
  switch (c) {
    case 0:
    case u'\t':
    case u'\n':
    case u'\r':
    case u'"':
    case u'%':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u'[':
    case u']': return false;
    default: return true;
  }
}

namespace {

enum class Repeat { kOnce, kStar, kPlus };
enum class Kind { kWhite, kWord, kLiteral };

struct Element {
  Kind kind = Kind::kLiteral;
  char16_t literal = 0;
  Repeat repeat = Repeat::kOnce;
};

// The element that ends at pattern[end - 1], and where it starts.
Element ElementBefore(std::u16string_view pattern, std::size_t end, std::size_t* start) {
  Element e;
  std::size_t at = end;
  if (pattern[at - 1] == u'*' || pattern[at - 1] == u'+') {
    // A repeat sign alone at the pattern's start is a literal.
    if (at >= 2) {
      // For "\w+" with end 3 the sign is taken off first, then the two characters before it are
      // read as the class, so start is 0.
      e.repeat = pattern[at - 1] == u'*' ? Repeat::kStar : Repeat::kPlus;
      --at;
    }
  }
  if (at >= 2 && pattern[at - 2] == u'\\' && (pattern[at - 1] == u's' || pattern[at - 1] == u'w')) {
    e.kind = pattern[at - 1] == u's' ? Kind::kWhite : Kind::kWord;
    *start = at - 2;
  } else {
    e.literal = pattern[at - 1];
    *start = at - 1;
  }
  return e;
}

bool Matches(const Element& e, char16_t c) {
  switch (e.kind) {
    case Kind::kWhite: return IsScriptWhite(c);
    case Kind::kWord: return IsScriptWordChar(c);
    case Kind::kLiteral: return c == e.literal;
  }
  return false;
}

}  // namespace

bool MatchBackward(std::u16string_view pattern, std::u16string_view text, std::size_t caret,
                   std::vector<Capture>* captures) {
  std::vector<Capture> found;
  std::size_t pos = caret > text.size() ? text.size() : caret;  // text[0, pos) is left to read
  std::size_t end = pattern.size();
  while (end > 0) {
    // This comes before the repeat is looked at, so even a starred element fails once the text is
    // used up.
    if (pos == 0) return false;  // elements left but no text
    std::size_t start = 0;
    const Element e = ElementBefore(pattern, end, &start);
    end = start;
    std::size_t matched = 0;
    if (e.repeat == Repeat::kOnce) {
      if (!Matches(e, text[pos - 1])) return false;
      matched = 1;
    } else {
      while (pos - matched > 0 && Matches(e, text[pos - matched - 1])) ++matched;
      if (e.repeat == Repeat::kPlus && matched == 0) return false;
    }
    // With "%\w+", the text "a %foo" and the caret at 6, "\w+" takes three characters and pos
    // becomes 3, then "%" takes one and pos becomes 2; the capture has start 3 and length 3.
    pos -= matched;
    if (e.kind == Kind::kWord) {
      // Elements come right to left, so each capture goes in front, and past ten the rightmost is
      // dropped. A "\w*" that took nothing still adds an empty capture, so the numbering does not
      // shift.
      found.insert(found.begin(), Capture{pos, matched});
      if (found.size() > kMaxCaptures) found.pop_back();
    }
  }
  if (captures) *captures = std::move(found);
  return true;
}

}  // namespace qvemacropad
