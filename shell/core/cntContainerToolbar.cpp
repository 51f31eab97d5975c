/*
 * Keeps the toolbar's entries, their places, tooltips and state bits, and turns mouse steps into
 * posted commands. Adding an entry lays the whole row out again. State changes pass through
 * MarkChanged, which sets a changed bit, and RedrawChanged then draws the marked entries and
 * clears the bit. The mouse steps share hot_, the index of the entry under the pointer: MouseMove
 * sets it, and the press, release and leave steps act on it.
 */
#include "shell/core/cntContainerToolbar.h"

#include <algorithm>

using Entry = cntToolbarEntry;

void cntContainerToolbar::AddButton(cntActionCode action, std::u16string caption) {
  Entry entry;
  entry.action = action;
  // Only buttons take a number, so separators leave no gap in the picture's columns.
  entry.image = nextImage_++;
  entry.text = TooltipOf(std::move(caption), action);
  entry.state = Entry::kButton | Entry::kEnabled;
  Add(std::move(entry));
}

void cntContainerToolbar::AddSeparator() {
  Entry entry;
  entry.state = Entry::kSeparator;
  Add(std::move(entry));
}

void cntContainerToolbar::Add(Entry entry) {
  // The pointer's entry is forgotten when the row grows; the next MouseMove finds it again.
  hot_.reset();
  entries_.push_back(std::move(entry));
  Layout();
}

std::u16string cntContainerToolbar::TooltipOf(std::u16string caption, cntActionCode action) const {
  const std::u16string shortcut = shortcuts_->GetShortcutText(action);
  if (!shortcut.empty()) caption += u" (" + shortcut + u")";
  return caption;
}

void cntContainerToolbar::Layout() {
  int x = 0;
  for (Entry& entry : entries_) {
    const int width = entry.IsSeparator() ? kSeparatorWidth : kButtonWidth;
    // Each entry starts where the one before ends: button, separator, button give 0 to 30, 30 to
    // 40 and 40 to 70.
    entry.rect = {x, 0, x + width, kHeight};
    x += width;
  }
  if (toolsChanged) toolsChanged();
}

int cntContainerToolbar::Resize(int parentWidth) {
  width_ = std::max(0, parentWidth);
  return kHeight;
}

void cntContainerToolbar::UpdateTooltip(cntActionCode action) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.action == action; });
  if (it == entries_.end()) return;
  std::u16string text = it->text;
  // Cut the blank and the shortcut part " (...)"; a "(" at the very start empties the text.
  const std::size_t open = text.find(u'(');
  // In "Save (Ctrl+S)" the "(" is at 5, so the text is cut from 4 and "Save" remains for TooltipOf
  // to extend.
  if (open != std::u16string::npos) text.erase(open == 0 ? 0 : open - 1);
  // Blanks at the start of the text and of every line go.
  std::u16string trimmed;
  bool lineStart = true;
  for (char16_t c : text) {
    if (lineStart && c == u' ') continue;
    lineStart = c == u'\n' || c == u'\r';
    trimmed += c;
  }
  it->text = TooltipOf(std::move(trimmed), action);
  if (toolsChanged) toolsChanged();
}

bool cntContainerToolbar::Enable(cntActionCode action, bool enable) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.action == action; });
  if (it == entries_.end()) return false;
  // Marking only a real change keeps repeated calls with the same value from drawing again.
  if (it->Has(Entry::kEnabled) != enable) MarkChanged(*it, enable ? Entry::kEnabled : 0, enable ? 0 : Entry::kEnabled);
  RedrawChanged();
  return true;
}

cntContainerToolbar::Click cntContainerToolbar::ClickButton(std::u16string_view text) {
  for (const Entry& entry : entries_) {
    // A tooltip shorter than the text cannot match. An empty text matches the first entry,
    // whatever its kind.
    if (std::u16string_view(entry.text).substr(0, text.size()) != text) continue;
    if (!entry.Has(Entry::kEnabled)) return Click::kDisabled;
    Post(entry.action);
    return Click::kPosted;
  }
  return Click::kNotFound;
}

void cntContainerToolbar::MouseMove(int x, int y, bool buttonHeld) {
  // With the button held the hot entry stays fixed, so a release acts on the entry hovered last
  // before the drag.
  if (buttonHeld) return;
  leaveTracking_ = true;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < entries_.size() && !found; ++i)
    if (HitTest(x, y, entries_[i].rect)) found = i;
  // Moves within the same entry, or outside all of them, end here and draw nothing.
  if (found == hot_) return;
  if (hot_) {
    Entry& old = entries_[*hot_];
    if (old.Has(Entry::kEnabled) && old.Has(Entry::kHot)) MarkChanged(old, 0, Entry::kHot);
  }
  if (found) {
    Entry& now = entries_[*found];
    if (now.Has(Entry::kEnabled) && !now.Has(Entry::kHot)) MarkChanged(now, Entry::kHot, 0);
  }
  // Separators and disabled buttons become the hot entry too, unmarked.
  hot_ = found;
  RedrawChanged();
}

void cntContainerToolbar::LeftButtonDown() {
  // A disabled hot entry takes the pressed bit as well, but RowOf still shows it in the disabled
  // row.
  if (!hot_ || entries_[*hot_].Has(Entry::kPressed)) return;
  MarkChanged(entries_[*hot_], Entry::kPressed, 0);
  RedrawChanged();
}

void cntContainerToolbar::LeftButtonUp() {
  if (!hot_) return;
  Entry& entry = entries_[*hot_];
  // The pressed bit goes even when the entry is disabled and nothing is posted.
  if (entry.Has(Entry::kPressed)) MarkChanged(entry, 0, Entry::kPressed);
  if (entry.Has(Entry::kEnabled)) Post(entry.action);
  RedrawChanged();
}

void cntContainerToolbar::MouseLeave() {
  leaveTracking_ = false;
  if (hot_) {
    Entry& entry = entries_[*hot_];
    // The pressed bit is cleared along with the hot one, since a release after the pointer left
    // finds no hot entry and could not clear it.
    if (entry.Has(Entry::kHot) || entry.Has(Entry::kPressed)) MarkChanged(entry, 0, Entry::kHot | Entry::kPressed);
    hot_.reset();
  }
  RedrawChanged();
}

const Entry* cntContainerToolbar::FindEntry(cntActionCode action) const {
  // Separators carry action 0, so looking for 0 finds the first separator, if there is one.
  for (const Entry& entry : entries_)
    if (entry.action == action) return &entry;
  return nullptr;
}

const Entry* cntContainerToolbar::EntryAt(int x, int y) const {
  for (const Entry& entry : entries_)
    if (HitTest(x, y, entry.rect)) return &entry;
  return nullptr;
}

int cntContainerToolbar::RowOf(const Entry& entry) {
  if (!entry.Has(Entry::kEnabled)) return kRowDisabled;
  // Hot adds 1 and pressed adds 2, so a button that is both is drawn from row 3.
  return (entry.Has(Entry::kHot) ? 1 : 0) + (entry.Has(Entry::kPressed) ? 2 : 0);
}

int cntContainerToolbar::EntriesRight() const {
  int right = 0;
  for (const Entry& entry : entries_) right = std::max(right, entry.rect.right);
  return right;
}

bool cntContainerToolbar::HitTest(int x, int y, const cntToolbarRect& rect) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

void cntContainerToolbar::MarkChanged(Entry& entry, std::uint32_t set, std::uint32_t clear) {
  // Bits are cleared before others are set, so a bit named in both ends up set.
  entry.state = (entry.state & ~clear) | set | Entry::kChanged;
}

void cntContainerToolbar::RedrawChanged() {
  for (Entry& entry : entries_) {
    if (!entry.Has(Entry::kChanged)) continue;
    if (draw) draw(entry);
    // The bit is cleared even when no draw function is linked, so such a change is not drawn
    // later.
    entry.state &= ~Entry::kChanged;
  }
}

void cntContainerToolbar::Post(cntActionCode action) {
  if (post) post(action);
}
