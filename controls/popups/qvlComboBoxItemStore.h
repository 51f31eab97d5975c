#pragma once
// The combo box's items: each has an ID (what the page uses) and a name
// (what the user sees). The store owns them through the ID index; the name
// index and the display list only point at them. Display order: items whose
// ID line held "&" first, then the others, each group by name with ASCII
// letters folded, equal names in the order they came.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

struct qvlComboBoxItem {
  std::int32_t position = -1;  // in display order; -1 in the default item
  std::u16string id;
  std::u16string name;
  bool pinned = true;  // false when the page's ID held an "&"
};

// Compares as the C library's case-insensitive wide compare in the "C"
// locale: code unit by code unit, A to Z folded to a to z.
int qvlCompareFolded(std::u16string_view a, std::u16string_view b);

class qvlComboBoxItemStore {
 public:
  qvlComboBoxItemStore();

  // Adds one item line ("ID|name"; "&" in the ID marks the item to come
  // first and is dropped). An item with the same ID is replaced. True when
  // the ID was there before; `added` is the new item.
  bool AddLine(std::u16string_view line, const qvlComboBoxItem** added = nullptr);
  // Removes the item of an ID; false when there is none.
  bool Remove(const std::u16string& id);
  // Gives the item of an ID a new name; false when there is none.
  bool Rename(const std::u16string& id, std::u16string_view name);
  void Clear();

  // Look-ups answer the default item (position -1, empty ID and name) when
  // nothing matches.
  const qvlComboBoxItem& ById(const std::u16string& id) const;
  const qvlComboBoxItem& ByName(const std::u16string& name) const;
  const qvlComboBoxItem& At(std::int32_t position) const;
  // The first item whose name is at or after `text`, compared folded; the
  // default item when none is.
  const qvlComboBoxItem& FirstAtOrAfter(std::u16string_view text) const;

  std::int32_t Size() const { return static_cast<std::int32_t>(display_.size()); }
  const std::vector<utlSafePointer<qvlComboBoxItem>>& InDisplayOrder() const { return display_; }

 private:
  void Unlink(const qvlComboBoxItem& item);
  void Sort();

  std::map<std::u16string, utlSmartPtr<qvlComboBoxItem>> byId_;
  std::map<std::u16string, utlSafePointer<qvlComboBoxItem>> byName_;
  std::vector<utlSafePointer<qvlComboBoxItem>> display_;
  utlSmartPtr<qvlComboBoxItem> default_;
};
