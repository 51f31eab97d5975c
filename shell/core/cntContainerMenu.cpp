/*
 * Keeps the main menu as a tree of items and changes their captions and states by action code.
 * Load must come first, since lookups compare against the remapped ids; Localize then adds
 * translations and shortcut texts. Later changes to single items go through Find and end in
 * Changed, which tells the listener. WalkMenuPath goes the other way, from visible captions to
 * action codes.
 */
#include "shell/core/cntContainerMenu.h"

#include "controls/common/menu_items.h"

namespace {

cntMenuItem* FindIn(std::vector<cntMenuItem>& items, cntActionCode action) {
  for (cntMenuItem& item : items) {
    // A popup is searched through but not returned itself, so a match is a command item.
    if (item.popup) {
      if (cntMenuItem* found = FindIn(item.submenu, action)) return found;
    } else if (!item.separator && item.id == action) {
      return &item;
    }
  }
  return nullptr;
}

// Without a linked manager the caption stays as it is.
std::u16string Translated(const cntCaptionTranslator& translate, const std::u16string& caption) {
  // An empty translation counts as a translation and replaces the caption; only nullopt keeps the
  // old one.
  std::optional<std::u16string> text = translate ? translate(caption) : std::nullopt;
  return text ? std::move(*text) : caption;
}

}  // namespace

void cntContainerMenu::Load() {
  items_ = LoadMainMenu();
  RemapMenuCommandIds(items_);
}

std::u16string cntContainerMenu::WithShortcut(std::u16string translation, cntActionCode action) const {
  const std::u16string shortcut = shortcuts_->GetShortcutText(action);
  if (!shortcut.empty()) translation += u'\t' + shortcut;
  return translation;
}

// Expects captions as Load leaves them. It does not cut at the TAB, so a second run would hand the
// shortcut text to the translator too.
void cntContainerMenu::LocalizeItems(std::vector<cntMenuItem>& items, const cntCaptionTranslator& translate) {
  for (cntMenuItem& item : items) {
    if (item.separator || item.caption.empty()) continue;
    // Items that open a submenu carry no action code, hence no shortcut text.
    item.caption = WithShortcut(Translated(translate, item.caption), item.popup ? 0 : item.id);
    Changed(item);
    if (item.popup) LocalizeItems(item.submenu, translate);
  }
}

void cntContainerMenu::Localize(const cntCaptionTranslator& translate) { LocalizeItems(items_, translate); }

void cntContainerMenu::UpdateMenuItemShortcut(cntActionCode action, const cntCaptionTranslator& translate) {
  cntMenuItem* item = Find(action);
  if (!item || item->caption.empty()) return;
  // The caption is by now in the current language: that text is the key.
  const std::u16string label = item->caption.substr(0, item->caption.find(u'\t'));
  // Rebuilding from the bare label keeps the old shortcut from staying in front of the new one.
  item->caption = WithShortcut(Translated(translate, label), action);
  Changed(*item);
}

bool cntContainerMenu::Enable(cntActionCode action, bool enable, std::u16string_view why) {
  cntMenuItem* item = Find(action);
  if (!item) return false;
  const std::u16string reason(enable ? std::u16string_view() : why);
  // The reason is compared too, so a greyed item with a new reason is still reported. An unchanged
  // item returns true without a report, because true means the item exists.
  if (item->grayed == !enable && item->whyGrayed == reason) return true;
  item->grayed = !enable;
  item->whyGrayed = reason;
  Changed(*item);
  return true;
}

bool cntContainerMenu::Check(cntActionCode action, bool check) {
  cntMenuItem* item = Find(action);
  if (!item) return false;
  if (item->checked == check) return true;
  item->checked = check;
  Changed(*item);
  return true;
}

void cntContainerMenu::RemoveTopLevel(std::size_t position) {
  // A position past the end is ignored. Items behind the removed one move down by one, and the
  // listener is not called.
  if (position < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
}

const cntMenuItem* cntContainerMenu::FindItem(cntActionCode action) const {
  // The cast only shares the search with the non-const callers; Find itself changes nothing.
  return const_cast<cntContainerMenu*>(this)->Find(action);
}

cntMenuItem* cntContainerMenu::Find(cntActionCode action) {
  // Separators and submenus carry 0, which no action packs to but the empty code.
  return action == 0 ? nullptr : FindIn(items_, action);
}

void cntContainerMenu::Changed(const cntMenuItem& item) const {
  if (onItemChanged) onItemChanged(item);
}

cntContainerMenu::WalkResult cntContainerMenu::WalkMenuPath(std::u16string_view path,
                                                            const std::function<void(cntActionCode)>& command) const {
  const std::vector<cntMenuItem>* menu = &items_;
  while (!path.empty()) {
    const std::size_t end = path.find(u'\n');
    const std::u16string_view piece = path.substr(0, end);
    path = end == std::u16string_view::npos ? std::u16string_view() : path.substr(end + 1);
    if (piece.empty()) continue;
    const cntMenuItem* found = nullptr;
    for (auto it = menu->rbegin(); it != menu->rend() && !found; ++it)
      if (!it->separator && qvctl::VisibleMenuText(it->caption) == piece) found = &*it;
    // A failure stops the walk, but commands run for earlier pieces stay done.
    if (!found) return {WalkResult::kNotFound, std::u16string(piece)};
    if (found->grayed) return {WalkResult::kDisabled, std::u16string(piece)};
    // "File\nNew\nSession" enters two submenus and then runs SN.
    if (found->popup) menu = &found->submenu;
    else if (command)
      command(static_cast<cntActionCode>(found->id));
  }
  return {};
}
