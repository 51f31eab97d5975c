// The two slots of positions and the reuse of dropped entries.
#include <gtest/gtest.h>

#include "kinematics/mxsLinearizationSequence.h"

namespace {

using V = matVector3D;

// Sets computed to 1 so that a test can tell this position from a default one, whose computed is
// 0.
mtkPosition At(double x) {
  mtkPosition position;
  position.space.point = V(x, 0, 0);
  position.computed = 1;
  return position;
}

TEST(LinearizationSequence, EverySlotKeepsOneEntry) {
  mxsLinearizationSequence sequence;
  EXPECT_EQ(sequence.CurrentIndex(), 0);
  for (auto* slot : {&sequence.Current(), &sequence.Next()}) {
    EXPECT_EQ(slot->list.Count(), 1u);
    EXPECT_EQ(slot->valid, 0);
    EXPECT_EQ(slot->iterator, slot->list.Last());
  }
  // Next to the initial entry these make three, so the reset has two to drop and one to default.
  sequence.Append(sequence.Next(), At(1));
  sequence.Append(sequence.Next(), At(2));
  sequence.ResetSlot(sequence.Next());
  ASSERT_EQ(sequence.Next().list.Count(), 1u);
  EXPECT_EQ(mxsLinearizationSequence::Last(sequence.Next()).computed, 0);  // reset to a default position
  EXPECT_EQ(mxsLinearizationSequence::Last(sequence.Next()).space.point, V());
}

// Starts with slot 1 current and holding two entries, so the test shows both that SetConnected
// returns to slot 0 and that it trims the slot it leaves.
TEST(LinearizationSequence, SetConnectedMakesSlotZeroHoldTheOnePosition) {
  mxsLinearizationSequence sequence;
  sequence.SwapSlots();
  sequence.Append(sequence.Current(), At(4));
  sequence.SetConnected(At(7));
  EXPECT_EQ(sequence.CurrentIndex(), 0);
  ASSERT_EQ(sequence.Current().list.Count(), 1u);
  EXPECT_EQ(mxsLinearizationSequence::Last(sequence.Current()).space.point, V(7, 0, 0));
  EXPECT_EQ(sequence.Next().list.Count(), 1u);
  EXPECT_EQ(sequence.Current().valid, 0);
}

// Offsets of 5e-13 lie inside the 1e-12 bound and 2e-12 outside it, in the point and in the vector
// separately. The second vector and the feed of -1 passed with each aim play no part, as IsSame
// compares neither.
TEST(LinearizationSequence, SameMeansEveryComponentWithinTheZeroTolerance) {
  mxsLinearizationSequence sequence;
  mtkPosition last = At(1);
  last.space.vector = V(0, 0, 1);
  sequence.SetConnected(last);
  const struct {
    V point, vector;
    bool same;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 1}, true},
      {{1 + 5e-13, 0, 0}, {0, 0, 1 - 5e-13}, true},
      {{1, 2e-12, 0}, {0, 0, 1}, false},
      {{1, 0, 0}, {0, 2e-12, 1}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mxsLinearizationSequence::IsSame(mtkSpacePosition(c.point, c.vector, c.vector, -1), sequence.Current()),
              c.same);
}

TEST(LinearizationSequence, DroppedEntriesAreTakenAgain) {
  mxsLinearizationSequence sequence;
  mxsLinearizationSequence::Slot& slot = sequence.Next();
  const auto first = sequence.Append(slot, At(1));
  const auto second = sequence.InsertAfter(first, At(2));
  EXPECT_EQ(mxsLinearizationSequence::ValueOf(mxsLinearizationSequence::NextOf(first)).space.point.x, 2);
  // Nothing was dropped before this, so `first` becomes the only spare and the next Append has to
  // take it.
  const auto after = sequence.Erase(first, 1);
  EXPECT_EQ(after, second);
  const auto reused = sequence.Append(slot, At(3));
  EXPECT_EQ(reused.get(), first.get());  // the same item, with the new value
  EXPECT_EQ(mxsLinearizationSequence::ValueOf(reused).space.point.x, 3);
  // The initial entry, `second` and the reused one: the erased entry left this list before it was
  // linked in again at the end.
  EXPECT_EQ(slot.list.Count(), 3u);
}

}  // namespace
