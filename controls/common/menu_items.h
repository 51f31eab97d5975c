#pragma once
// Menu items as the control models describe them, free of the toolkit, and
// the rules every menu of the controls and the shell applies to their texts:
//   - "&" marks the access key ("&&" is a literal "&");
//   - the text after the first tab is the shortcut text, shown at the
//     item's right and never installed as a key;
//   - the test hooks name an item by the text a user sees: every "&"
//     removed, cut at the first tab, compared exactly.
// The GTK menus themselves are made by menu_builder.h.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvctl {

struct MenuItemSpec {
  std::u16string text;  // already translated; "&" and the tab as above
  std::int32_t id = 0;  // the command number the item answers with
  bool separator = false;
  bool sensitive = true;
  // A check item shows a check mark as `checked` says; choosing it does not
  // toggle the mark: the owner's model sets it.
  bool checkable = false;
  bool checked = false;
  // Why a greyed item cannot be used here, shown as its tooltip; empty for none.
  std::u16string whyGreyed = {};
};

// Commands that the page hosting a control does not do, greyed with the
// reason as their tooltip over the control's own enabling. A command the
// page enables again follows the control's rule alone: a page can take a
// command away, never offer one the control greys.
class PageGreyedCommands {
 public:
  void Set(std::int32_t id, bool enabled, std::u16string why);
  void ApplyTo(std::span<MenuItemSpec> items) const;

 private:
  std::map<std::int32_t, std::u16string> greyed_;
};

// The text in GTK's mnemonic form: "&" becomes "_", "&&" gives "&", a
// literal "_" is doubled, a lone "&" at the end is dropped.
std::u16string MnemonicText(std::u16string_view text);

// The label and the shortcut text: the text split at its first tab (no
// shortcut when it has none).
struct MenuTextParts {
  std::u16string_view label;
  std::u16string_view shortcut;
};
MenuTextParts SplitMenuText(std::u16string_view text);

// The text as a user sees it: every "&" removed, cut at the first tab.
std::u16string VisibleMenuText(std::u16string_view text);

// The item a test hook means by `visible`: of the items (separators never
// match) the last whose visible text equals it exactly, so of two equal
// texts the lower one. Nothing when no item shows that text.
std::optional<std::size_t> FindMenuItemByVisibleText(std::span<const MenuItemSpec> items, std::u16string_view visible);

// What a test hook's search for a command found.
enum class MenuHit { kNotFound, kDisabled, kFound };
// FindMenuItemByVisibleText with the item's state; `id` is set when found.
MenuHit FindMenuCommand(std::span<const MenuItemSpec> items, std::u16string_view visible, std::int32_t* id);

}  // namespace qvctl
