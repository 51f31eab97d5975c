// Every move of a program runs its block: in steady state the evaluation
// and the dispatch must not touch the heap.
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/processing/testing/MoveBlock.h"

namespace {

TEST(MoveBlocks, AllocateNothingInSteadyState) {
  qvtest::MoveBlock block;
  EXPECT_EQ(block.Move(1), std::u16string(u"\r\nN10 G1 X1.0 Y0.500 Z1.0 F500.0;"));  // sizes the buffers
  const int before = qvtest::AllocationCount();
  for (int move = 2; move < 100; ++move) block.Move(move);
  EXPECT_EQ(qvtest::AllocationCount() - before, 0);
  EXPECT_EQ(block.out, std::u16string(u"\r\nN990 G1 X99.0 Y49.500;"));
}

}  // namespace
