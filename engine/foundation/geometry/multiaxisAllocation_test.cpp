// Every move of a program goes through the multi-axis update and the
// workplane transform: in steady state they must not touch the heap.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/foundation/geometry/testing/MoveLoop.h"

namespace {

using qvtest::AllocationCount;

TEST(MultiaxisMoves, AllocateNothingInSteadyState) {
  qvtest::MoveLoop loop;
  loop.Move(1.0);  // the first move binds the axes and sizes the buffers
  const int before = AllocationCount();
  int positions = 0;
  for (int move = 2; move < 100; ++move) positions += loop.Move(move);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_EQ(positions, 98 * 3);
  EXPECT_EQ(*loop.map.AxisRegisters[0]->GetRawRealRef(0), 99.0);
  EXPECT_EQ(*loop.map.AxisRegisters[1]->GetRawRealRef(0), 49.5);
}

}  // namespace
