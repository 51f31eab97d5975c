#pragma once
// The rules of the edit box's text, by value type: which typed characters
// it takes, how it cleans what reaches the field by other ways (pasted,
// dropped, set), and how it normalises a number when the field is left or
// read. Type 0 is free text; 1 integer, 2 real, 3 integer not negative,
// 4 real not negative; any other non-zero type is a number too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace uicedit {

struct FieldState {
  std::u16string_view text;
  std::size_t selectionStart = 0;
  std::size_t selectionEnd = 0;
};

// Whether a character typed into the field goes on to it (type 0 takes
// every character).
bool AcceptsTypedChar(std::int32_t type, const FieldState& field, char16_t typed);

struct CleanedText {
  std::u16string text;
  std::size_t caret = 0;  // where the caret goes when the text changed
  bool changed = false;
};
// The text as the type lets it stand, with the caret (at `caret` in `text`)
// kept beside the same characters.
CleanedText CleanText(std::int32_t type, std::u16string_view text, std::size_t caret);

// A cleaned number in its normal form: no leading zeros, no trailing zeros
// after the point, "5." as "5.0", anything that reads as zero as "0".
std::u16string NormaliseNumber(std::u16string_view text);

}  // namespace uicedit
