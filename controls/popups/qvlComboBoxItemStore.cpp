/*
 * Keeps the items under three views that must agree: the ID index that owns them, the name index,
 * and the display list. Each change unlinks or relinks an item in the views it affects, then
 * renumbers the list so that every stored position equals its index. Look-ups return references,
 * falling back on the default item, so callers need no null test.
 */
#include "controls/popups/qvlComboBoxItemStore.h"

#include <algorithm>

namespace {

char16_t Folded(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The line's first two runs of characters other than "|": ID and name.
void SplitLine(std::u16string_view line, std::u16string* id, std::u16string* name) {
  std::u16string* into[] = {id, name};
  std::size_t i = 0;
  // At the line's end start equals the size, and substr then yields an empty token rather than
  // throwing.
  for (std::u16string* token : into) {
    while (i < line.size() && line[i] == u'|') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != u'|') ++i;
    token->assign(line.substr(start, i - start));
  }
}

}  // namespace

int qvlCompareFolded(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = Folded(a[i]), y = Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With a shared prefix the shorter text comes first: "alpha" before "Alphabet".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

qvlComboBoxItemStore::qvlComboBoxItemStore() : default_(new qvlComboBoxItem) {}

bool qvlComboBoxItemStore::AddLine(std::u16string_view line, const qvlComboBoxItem** added) {
  std::u16string id, name;
  SplitLine(line, &id, &name);
  const std::size_t before = id.size();
  // "&a&b" shrinks from 4 to 2 units, so the item gets ID "ab" and pinned false.
  std::erase(id, u'&');
  const auto existing = byId_.find(id);
  const bool existed = existing != byId_.end();
  if (existed) {
    // Unlink reads the item's address and name, so it must run before the owning entry goes.
    Unlink(*existing->second);
    byId_.erase(existing);
  }
  utlSmartPtr<qvlComboBoxItem> item(new qvlComboBoxItem{-1, id, std::move(name), id.size() == before});
  // try_emplace leaves a name already indexed with its earlier item.
  byName_.try_emplace(item->name, item);
  display_.push_back(item);
  // Taken before the move below empties the local pointer.
  if (added) *added = item.get();
  byId_.emplace(id, std::move(item));
  Sort();
  return existed;
}

bool qvlComboBoxItemStore::Remove(const std::u16string& id) {
  const auto found = byId_.find(id);
  if (found == byId_.end()) return false;
  Unlink(*found->second);
  byId_.erase(found);
  // Removal keeps the order, so renumbering is enough and no sort is needed.
  for (std::size_t i = 0; i < display_.size(); ++i) display_[i]->position = static_cast<std::int32_t>(i);
  return true;
}

bool qvlComboBoxItemStore::Rename(const std::u16string& id, std::u16string_view name) {
  const auto found = byId_.find(id);
  if (found == byId_.end()) return false;
  qvlComboBoxItem& item = *found->second;
  byName_.erase(item.name);  // also when it named another item of that name
  item.name = name;
  byName_.try_emplace(item.name, found->second);
  // Equal names keep their current relative places: renaming the first of A, B, C to "C" puts it
  // before the old C.
  Sort();
  return true;
}

void qvlComboBoxItemStore::Clear() {
  display_.clear();
  byName_.clear();
  byId_.clear();
}

const qvlComboBoxItem& qvlComboBoxItemStore::ById(const std::u16string& id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? *default_ : *found->second;
}

const qvlComboBoxItem& qvlComboBoxItemStore::ByName(const std::u16string& name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? *default_ : *found->second;
}

const qvlComboBoxItem& qvlComboBoxItemStore::At(std::int32_t position) const {
  if (position < 0 || position >= Size()) return *default_;
  return *display_[static_cast<std::size_t>(position)];
}

const qvlComboBoxItem& qvlComboBoxItemStore::FirstAtOrAfter(std::u16string_view text) const {
  // Scanned in display order, "&" items first: with Gamma from that group ahead of alpha and Beta,
  // "b" finds Gamma.
  for (const auto& item : display_)
    if (qvlCompareFolded(item->name, text) >= 0) return *item;
  return *default_;
}

void qvlComboBoxItemStore::Unlink(const qvlComboBoxItem& item) {
  std::erase_if(display_, [&](const utlSafePointer<qvlComboBoxItem>& p) { return p.get() == &item; });
  // The name leaves the index also when it names another item of that name.
  byName_.erase(item.name);
}

void qvlComboBoxItemStore::Sort() {
  std::stable_sort(display_.begin(), display_.end(), [](const auto& a, const auto& b) {
    // Items with pinned false go first.
    if (a->pinned != b->pinned) return !a->pinned;
    return qvlCompareFolded(a->name, b->name) < 0;
  });
  for (std::size_t i = 0; i < display_.size(); ++i) display_[i]->position = static_cast<std::int32_t>(i);
}
