#pragma once
// Recognises what is being typed by matching a small pattern against the
// text just before the caret, read backwards. A pattern element is "\s"
// (white space), "\w" (a word character) or one literal character, each
// optionally followed by "*" (zero or more) or "+" (one or more); repeats
// are greedy and never give back. Each "\w" element captures what it
// matched; capture 0 is the leftmost.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qvemacropad {

// Character classes of the script text (UTF-16 code units). A space is a
// word character: only the marker and quoting characters end a word.
bool IsScriptWhite(char16_t c);
bool IsScriptWordChar(char16_t c);

struct Capture {
  std::size_t start = 0;  // index into the text
  std::size_t length = 0;
  friend bool operator==(const Capture&, const Capture&) = default;
};
inline constexpr std::size_t kMaxCaptures = 10;

// Matches `pattern` against text[0, caret), reading back from the caret.
// On a match, `captures` holds up to ten captures, leftmost first.
bool MatchBackward(std::u16string_view pattern, std::u16string_view text, std::size_t caret,
                   std::vector<Capture>* captures);

}  // namespace qvemacropad
