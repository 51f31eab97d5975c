// A long arc that the engine linearises writes thousands of chord points:
// once the point list has been sized by one arc, the next arc's points
// cost no allocation (the positioning around them may cost a few).
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/processing/blocks/testing/ArcBlocks.h"

namespace {

TEST(LinearisedArcs, AllocateNothingPerPointOnceThePointListIsSized) {
  qvtest::ArcEngine e(false);
  e.transformer->EnableCallLog(false);
  e.shared.ArcState = 3;
  e.Set(u"AT", 0.0001);  // 1000 points on a half circle of radius 10
  e.Arc(0, 180);
  utlBstring out;
  out.reserve(64);
  e.blocks.RunBlock(u"EC", out, 0, 1);
  e.Arc(0, 180);
  const int before = qvtest::AllocationCount();
  e.blocks.RunBlock(u"EC", out, 0, 1);
  EXPECT_LT(qvtest::AllocationCount() - before, 5);
  EXPECT_NEAR(e.Get(u"X"), -10, 1e-9);
}

}  // namespace
