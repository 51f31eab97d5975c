#pragma once
// The positions of the last move and of the move being computed, in two
// slots. The current slot holds the last move; its last entry is the
// connected position, where the machine stands. The next slot receives the
// move under computation and becomes current when that move succeeds.
// Every slot's list holds at least one entry.
//
// Entries are handed out and dropped one by one on every move. Dropped
// entries are kept in a spare list and taken again for the next insertion,
// so that a steady run of moves allocates nothing.
#include <cstdint>

#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/geometry/mtkSpacePosition.h"
#include "engine/foundation/util/utlRingList.h"

class mxsLinearizationSequence {
 public:
  using List = utlRingList<mtkPosition>;
  using Entry = List::ItemPtr;

  struct Slot {
    List list;
    Entry iterator;  // the entry handed out last, or the list's anchor before the first
    std::int32_t valid = 0;
  };

  // One default position in each list, both slots reset, slot 0 current.
  mxsLinearizationSequence();
  virtual ~mxsLinearizationSequence() = default;
  mxsLinearizationSequence(const mxsLinearizationSequence&) = delete;
  mxsLinearizationSequence& operator=(const mxsLinearizationSequence&) = delete;

  Slot& Current() { return slots_[current_]; }
  Slot& Next() { return slots_[1 - current_]; }
  int CurrentIndex() const { return current_; }
  // The computed move becomes current.
  void SwapSlots() { current_ = 1 - current_; }

  // Every entry but the last dropped; the last one reset to a default
  // position; the iterator on it; not valid.
  void ResetSlot(Slot& slot);
  // ResetSlot for a caller that writes the whole last entry before anything
  // reads it: the entry keeps what it holds until then. Inline: every move
  // resets a slot that holds one entry already.
  mtkPosition& ResetSlotForOverwrite(Slot& slot) {
    if (slot.list.First() != slot.list.Last()) TrimToLast(slot);
    slot.iterator = slot.list.Last();
    slot.valid = 0;
    return *slot.iterator->value;
  }
  // Slot 0 current, both slots reset.
  void ResetAll();
  // The slot's last entry has the aim's point and tool vector, every
  // component within 1e-12.
  static bool IsSame(const mtkSpacePosition& aim, Slot& slot);
  static mtkPosition& Last(Slot& slot) { return *slot.list.Last()->value; }
  // Every entry but the last dropped.
  void TrimToLast(Slot& slot);
  // The iterator before the first entry; valid.
  static void Rewind(Slot& slot);
  // ResetAll, then the only entry of slot 0 becomes a copy of `position`.
  void SetConnected(const mtkPosition& position);

  // A copy of `value` linked after `entry` (a spare entry reused when there is one).
  Entry InsertAfter(Entry entry, const mtkPosition& value);
  // The position of the spare entry that the next insertion takes, for a
  // caller that writes it in place and links it with InsertSpareAfter; null
  // when none is spare. It holds what its last use left.
  mtkPosition* Spare() { return spare_.IsEmpty() ? nullptr : spare_.First()->value; }
  // That spare entry linked after `entry` as it stands; there must be one.
  Entry InsertSpareAfter(Entry entry);
  // The spare entries given back to the heap: insertions allocate again
  // until entries are dropped.
  void ReleaseSpares() {
    spare_.Clear();
    spareCount_ = 0;
  }
  Entry Append(Slot& slot, const mtkPosition& value) { return InsertAfter(slot.list.Last(), value); }
  // Drops the entry; returns its successor (forward) or predecessor.
  Entry Erase(Entry entry, std::int32_t forward);

  static mtkPosition& ValueOf(Entry entry) { return *entry->value; }
  static Entry NextOf(Entry entry) { return List::GetNext(entry); }
  static Entry PreviousOf(Entry entry) { return List::GetPrev(entry); }

 private:
  Slot slots_[2];
  int current_ = 0;
  // Enough for the moves of a steady run; a long subdivided move gives the
  // rest of its entries back to the heap.
  static constexpr int kMaxSpare = 256;
  List spare_;  // dropped entries, ready for reuse
  int spareCount_ = 0;
};
