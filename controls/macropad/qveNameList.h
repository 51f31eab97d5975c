#pragma once
// The name popup as the control sees it: the names it was filled with
// (sorted without regard to case, duplicates kept), whether it is shown,
// the prefix typed while it is up and the entry selected. An open popup
// keeps its names; changes of the store show at its next opening.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvemacropad {

class qveNameList {
 public:
  static constexpr std::size_t kMaxPrefix = 511;
  static constexpr std::size_t kMaxTakenPrefix = 256;
  static constexpr int kPageSize = 8;

  // Fills the list anew, shows it (the prefix emptied) and selects entry 0.
  void Open(std::vector<std::u16string> names);
  // Hides it; the prefix is emptied.
  void Hide();

  bool Visible() const { return visible_; }
  const std::vector<std::u16string>& Names() const { return names_; }
  // The selected entry; none when the list is empty.
  std::optional<std::size_t> Selection() const;
  const std::u16string& Prefix() const { return prefix_; }

  // The prefix taken from the script; the selection follows it.
  void SetPrefix(std::u16string_view prefix);
  // A character typed while the list is up; false when it closes the list.
  bool TypeCharacter(char16_t c);
  // Backspace while the list is up; false when it closes the list.
  bool Backspace();
  // Moves the selection by `steps` (negative up), kept inside the list.
  void MoveSelection(int steps);
  void SelectFirst() { Select(0); }
  void SelectLast() { Select(names_.empty() ? 0 : names_.size() - 1); }
  void Select(std::size_t index);

  // The selection for the typed prefix: a leading marker ("%p(", "%b(",
  // "%p", "%b" or "%") is ignored; the rest is shortened from its end
  // until some entry begins with it (without regard to case).
  void Recompute();

 private:
  std::vector<std::u16string> names_;
  bool visible_ = false;
  std::size_t selection_ = 0;
  std::u16string prefix_;
};

}  // namespace qvemacropad
