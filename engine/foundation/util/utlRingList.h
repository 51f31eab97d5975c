#pragma once
// Circular doubly linked list with an embedded anchor. Each item owns its own
// copy of the value. A walk starts at the anchor's next item and ends when it
// is back at the anchor.
#include <cstdint>

#include "engine/foundation/util/utlSafePointer.h"

template <class T>
struct utlRingListItem {
  static constexpr std::int32_t kItem = 1;
  static constexpr std::int32_t kAnchor = 2;
  T* value = nullptr;
  utlRingListItem* prev = nullptr;
  utlRingListItem* next = nullptr;
  std::int32_t kind = kItem;
  std::int32_t owns = 0;
  bool IsAnchor() const { return kind == kAnchor; }
};

template <class T>
class utlRingList {
 public:
  using Item = utlRingListItem<T>;
  using ItemPtr = utlSafePointer<Item>;

  utlRingList() {
    anchor_.kind = Item::kAnchor;
    anchor_.prev = anchor_.next = &anchor_;
  }
  utlRingList(const utlRingList&) = delete;
  utlRingList& operator=(const utlRingList&) = delete;
  virtual ~utlRingList() { Clear(); }

  ItemPtr Anchor() { return ItemPtr(&anchor_); }
  ItemPtr First() { return ItemPtr(anchor_.next); }
  ItemPtr Last() { return ItemPtr(anchor_.prev); }
  bool IsEmpty() const { return anchor_.next == &anchor_; }

  // Links a new item holding a copy of `value` before `position`; before the
  // anchor appends at the end.
  ItemPtr InsertBefore(ItemPtr position, const T& value) {
    Item* pos = position.get();
    auto* item = new Item;
    item->value = new T(value);
    item->owns = 1;
    item->prev = pos->prev;
    item->next = pos;
    pos->prev->next = item;
    pos->prev = item;
    return ItemPtr(item);
  }
  ItemPtr Append(const T& value) { return InsertBefore(Anchor(), value); }

  // Unlinks and frees the item; returns its successor (forward) or predecessor.
  ItemPtr Erase(ItemPtr position, std::int32_t forward) {
    Item* item = position.get();
    Item* neighbour = forward != 0 ? item->next : item->prev;
    item->prev->next = item->next;
    item->next->prev = item->prev;
    if (item->owns) delete item->value;
    delete item;
    return ItemPtr(neighbour);
  }

  // Unlinks `item` from whichever list holds it (this one or another) and
  // links it, with its value, before `position`. Nothing is allocated or
  // freed, so a list can keep spent items for reuse.
  static ItemPtr MoveBefore(ItemPtr position, ItemPtr item) {
    Item* moved = item.get();
    Item* pos = position.get();
    moved->prev->next = moved->next;
    moved->next->prev = moved->prev;
    moved->prev = pos->prev;
    moved->next = pos;
    pos->prev->next = moved;
    pos->prev = moved;
    return item;
  }

  void Clear() {
    Item* item = anchor_.next;
    while (item != &anchor_) {
      Item* next = item->next;
      if (item->owns) delete item->value;
      delete item;
      item = next;
    }
    anchor_.prev = anchor_.next = &anchor_;
  }

  static ItemPtr GetNext(ItemPtr item) { return ItemPtr(item->next); }
  static ItemPtr GetPrev(ItemPtr item) { return ItemPtr(item->prev); }
  static utlSafePointer<T> GetValue(ItemPtr item) { return utlSafePointer<T>(item->value); }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const Item* i = anchor_.next; i != &anchor_; i = i->next) ++n;
    return n;
  }

  // Range-for over the values.
  class Iterator {
   public:
    explicit Iterator(Item* item) : item_(item) {}
    T& operator*() const { return *item_->value; }
    Iterator& operator++() {
      item_ = item_->next;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return item_ != o.item_; }

   private:
    Item* item_;
  };
  Iterator begin() { return Iterator(anchor_.next); }
  Iterator end() { return Iterator(&anchor_); }

 private:
  Item anchor_;
};
