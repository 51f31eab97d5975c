/*
 * Applies the text rules of menu items by scanning UTF-16 text once, without any GTK call. Lookups
 * by visible text build on the split at the tab, and the command lookup adds the item's state.
 * Page greying keeps a map from command id to reason, laid over a list of specs on request.
 */
#include "controls/common/menu_items.h"

namespace qvctl {

std::u16string MnemonicText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // For example, "&&&x" becomes "&_x": the first two give a literal ampersand, the third marks
    // "x".
    const char16_t c = text[i];
    if (c == u'_') {
      out += u"__";
    } else if (c != u'&') {
      out += c;
    } else if (i + 1 < text.size()) {
      // "&&" is the literal ampersand; any other "&" marks the next character.
      if (text[i + 1] == u'&') {
        out += u'&';
        // Skips the second "&", which would otherwise mark the character after it.
        ++i;
      } else {
        out += u'_';
      }
    }
  }
  return out;
}

MenuTextParts SplitMenuText(std::u16string_view text) {
  const std::size_t tab = text.find(u'\t');
  if (tab == std::u16string_view::npos) return {text, {}};
  // Both parts are views, valid only as long as the caller's text.
  return {text.substr(0, tab), text.substr(tab + 1)};
}

std::u16string VisibleMenuText(std::u16string_view text) {
  std::u16string out;
  for (const char16_t c : SplitMenuText(text).label)
    if (c != u'&') out += c;
  return out;
}

std::optional<std::size_t> FindMenuItemByVisibleText(std::span<const MenuItemSpec> items, std::u16string_view visible) {
  // Tests before decrementing, so the unsigned index runs from size - 1 down to 0 and an empty
  // list ends at once.
  for (std::size_t i = items.size(); i-- > 0;)
    if (!items[i].separator && VisibleMenuText(items[i].text) == visible) return i;
  return std::nullopt;
}

MenuHit FindMenuCommand(std::span<const MenuItemSpec> items, std::u16string_view visible, std::int32_t* id) {
  const std::optional<std::size_t> found = FindMenuItemByVisibleText(items, visible);
  if (!found) return MenuHit::kNotFound;
  if (!items[*found].sensitive) return MenuHit::kDisabled;
  *id = items[*found].id;
  return MenuHit::kFound;
}

void PageGreyedCommands::Set(std::int32_t id, bool enabled, std::u16string why) {
  if (enabled) greyed_.erase(id);
  else
    greyed_[id] = std::move(why);
}

void PageGreyedCommands::ApplyTo(std::span<MenuItemSpec> items) const {
  for (MenuItemSpec& item : items) {
    // A separator's id may equal a greyed command's, but it names no command.
    if (item.separator) continue;
    const auto greyed = greyed_.find(item.id);
    if (greyed == greyed_.end()) continue;
    item.sensitive = false;
    item.whyGreyed = greyed->second;
  }
}

}  // namespace qvctl
