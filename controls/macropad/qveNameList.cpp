/*
 * Holds a sorted copy of the names and works out which one is selected from what has been typed.
 * Open comes first and resets everything; SetPrefix, TypeCharacter and Backspace then edit the
 * prefix and let Recompute turn it into a selection. Arrow and page steps go through Select, which
 * keeps the index inside the list. A false result from the typing methods tells the caller that
 * the list has closed.
 */
#include "controls/macropad/qveNameList.h"

#include <algorithm>
#include <cwctype>

namespace qvemacropad {
namespace {

char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // ASCII is folded by arithmetic, independent of the locale; only characters from 0x80 on depend
  // on it.
  if (c < 0x80) return c;
  return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

bool LessNoCase(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

bool BeginsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Fold(text[i]) != Fold(prefix[i])) return false;
  return true;
}

std::u16string_view WithoutMarker(std::u16string_view prefix) {
  // Longer markers come first: if "%" were tried first, "%p(XA" would leave "p(XA" and match
  // nothing.
  for (std::u16string_view marker : {u"%p(", u"%b(", u"%p", u"%b", u"%"})
    if (prefix.substr(0, marker.size()) == marker) return prefix.substr(marker.size());
  return prefix;
}

}  // namespace

void qveNameList::Open(std::vector<std::u16string> names) {
  names_ = std::move(names);
  // Names that differ only in case compare as equal, and the stable sort keeps them in the order
  // given.
  std::stable_sort(names_.begin(), names_.end(), LessNoCase);
  visible_ = true;
  prefix_.clear();
  selection_ = 0;
}

void qveNameList::Hide() {
  visible_ = false;
  prefix_.clear();
}

std::optional<std::size_t> qveNameList::Selection() const {
  if (names_.empty()) return std::nullopt;
  return selection_;
}

void qveNameList::Select(std::size_t index) { selection_ = names_.empty() ? 0 : std::min(index, names_.size() - 1); }

void qveNameList::MoveSelection(int steps) {
  if (names_.empty()) return;
  // Computed signed, so that 0 - 8 gives -8 and is held at 0 instead of wrapping to a huge index.
  const long target = static_cast<long>(selection_) + steps;
  Select(target < 0 ? 0 : static_cast<std::size_t>(target));
}

void qveNameList::SetPrefix(std::u16string_view prefix) {
  prefix_ = prefix.substr(0, kMaxTakenPrefix);
  Recompute();
}

bool qveNameList::TypeCharacter(char16_t c) {
  if (c == 0x1B || c == u'"' || c == u')') {
    Hide();
    // Hide has emptied the prefix, so this puts the selection back to entry 0.
    Recompute();
    return false;
  }
  // At the limit further characters are dropped, but the list stays open.
  if (prefix_.size() < kMaxPrefix) prefix_ += c;
  Recompute();
  return true;
}

bool qveNameList::Backspace() {
  if (prefix_.empty()) {
    Hide();
    return false;
  }
  prefix_.pop_back();
  Recompute();
  return true;
}

void qveNameList::Recompute() {
  std::u16string_view rest = WithoutMarker(prefix_);
  for (;;) {
    // Ends the loop when nothing matched, before a character would be removed from an empty view.
    if (rest.empty()) break;
    const auto it =
        std::find_if(names_.begin(), names_.end(), [&](const std::u16string& n) { return BeginsWithNoCase(n, rest); });
    if (it != names_.end()) {
      selection_ = static_cast<std::size_t>(it - names_.begin());
      return;
    }
    // With XA, XAB and XW, "XWQ" matches nothing, is cut to "XW" and selects entry 2.
    rest.remove_suffix(1);
  }
  selection_ = 0;
}

}  // namespace qvemacropad
