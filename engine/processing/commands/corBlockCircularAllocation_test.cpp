// A long arc that the engine linearises writes thousands of chord points:
// once the point list has been sized by one arc, the next arc allocates
// nothing.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/processing/testing/ArcBlocks.h"

namespace {

TEST(LinearisedArcs, AllocateNothingOnceThePointListIsSized) {
  qvtest::ArcEngine e;
  e.transformer->EnableCallLog(false);
  e.shared.ArcState = corArcState::kEngineLinearizes;
  e.Set(u"AT", 0.0001);  // 1000 points on a half circle of radius 10
  e.Arc(0, 180);
  utlBstring out;
  out.reserve(64);
  e.blocks.RunBlock(u"EC", out, 0, 1);
  e.Arc(0, 180);
  const int before = qvtest::AllocationCount();
  e.blocks.RunBlock(u"EC", out, 0, 1);
  EXPECT_EQ(qvtest::AllocationCount() - before, 0);
  EXPECT_NEAR(e.Get(u"X"), -10, 1e-9);
}

}  // namespace
