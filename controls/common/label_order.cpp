/*
 * Compares two labels in a single pass: it decodes one code point from each side, folds both
 * through ICU and stops at the first difference, so no folded copy of either label is made.
 */
#include "controls/common/label_order.h"

#include <unicode/uchar.h>

namespace qvctl {
namespace {

// The next code point of `text` from `pos` (a lone surrogate stands for itself).
char32_t NextCodePoint(std::u16string_view text, std::size_t& pos) {
  const char16_t unit = text[pos++];
  // Only a high unit directly followed by a low one is joined: 0xD835 0xDC00 gives 0x10000 + (0x35
  // << 10) + 0 = 0x1D400.
  if (unit >= 0xD800 && unit <= 0xDBFF && pos < text.size()) {
    const char16_t low = text[pos];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++pos;
      return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
    }
  }
  return unit;
}

}  // namespace

int CompareLabels(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(NextCodePoint(a, i)), U_FOLD_CASE_DEFAULT));
    const auto y = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(NextCodePoint(b, j)), U_FOLD_CASE_DEFAULT));
    if (x != y) return x < y ? -1 : 1;
  }
  // One label is a prefix of the other here, and the shorter sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace qvctl
