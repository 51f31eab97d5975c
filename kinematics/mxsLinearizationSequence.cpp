/*
 * Moves position entries between two slot lists and a spare list by relinking them, so a reused
 * entry keeps its address while its value is overwritten. Insertion takes from the front of the
 * spare list and erasing adds to its end, so the entry dropped longest ago is used first. Trimming
 * and resetting a slot drop their entries through Erase as well, which refills the spares.
 */
#include "kinematics/mxsLinearizationSequence.h"

#include <cmath>

#include "kinematics/mxsPositionCopy.h"

namespace {

bool Within(const matVector3D& a, const matVector3D& b) {
  return std::fabs(a.x - b.x) < matZeroTolerance && std::fabs(a.y - b.y) < matZeroTolerance &&
         std::fabs(a.z - b.z) < matZeroTolerance;
}

}  // namespace

mxsLinearizationSequence::mxsLinearizationSequence() {
  const mtkPosition initial;
  // Must come before ResetAll, which dereferences the last entry of each slot's list.
  for (Slot& slot : slots_) slot.list.Append(initial);
  ResetAll();
}

void mxsLinearizationSequence::TrimToLast(Slot& slot) {
  while (slot.list.First() != slot.list.Last()) Erase(slot.list.First(), 1);
}

void mxsLinearizationSequence::ResetSlot(Slot& slot) { ResetSlotForOverwrite(slot).Reset(); }

void mxsLinearizationSequence::ResetAll() {
  current_ = 0;
  ResetSlot(slots_[0]);
  ResetSlot(slots_[1]);
}

bool mxsLinearizationSequence::IsSame(const mtkSpacePosition& aim, Slot& slot) {
  const mtkSpacePosition& last = Last(slot).space;
  return Within(aim.point, last.point) && Within(aim.vector, last.vector);
}

void mxsLinearizationSequence::Rewind(Slot& slot) {
  slot.iterator = slot.list.Anchor();
  slot.valid = 1;
}

void mxsLinearizationSequence::SetConnected(const mtkPosition& position) {
  ResetAll();
  // The reset has already defaulted both slots' last entries, so `position` must not refer to one
  // of them.
  mxsCopyPosition(position, Last(slots_[0]));
}

mxsLinearizationSequence::Entry mxsLinearizationSequence::InsertAfter(Entry entry, const mtkPosition& value) {
  // InsertBefore links into whichever list holds the entry after `entry`.
  if (spare_.IsEmpty()) return spare_.InsertBefore(NextOf(entry), value);
  const Entry reused = InsertSpareAfter(entry);
  mxsCopyPosition(value, *reused->value);
  return reused;
}

mxsLinearizationSequence::Entry mxsLinearizationSequence::InsertSpareAfter(Entry entry) {
  --spareCount_;
  return List::MoveBefore(NextOf(entry), spare_.First());
}

mxsLinearizationSequence::Entry mxsLinearizationSequence::Erase(Entry entry, std::int32_t forward) {
  // Read before the entry is relinked, because afterwards its own links lead into the spare list.
  const Entry neighbour = forward != 0 ? NextOf(entry) : PreviousOf(entry);
  if (spareCount_ < kMaxSpare) {
    List::MoveBefore(spare_.Anchor(), entry);
    ++spareCount_;
  } else {
    spare_.Erase(entry, forward);  // unlinks from whichever list holds it
  }
  return neighbour;
}
