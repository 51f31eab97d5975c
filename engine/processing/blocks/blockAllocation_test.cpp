// Every move of a program runs its block: in steady state the evaluation
// and the dispatch must not touch the heap.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/processing/blocks/testing/MoveBlock.h"

namespace {

int allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(MoveBlocks, AllocateNothingInSteadyState) {
  qvtest::MoveBlock block;
  EXPECT_EQ(block.Move(1), std::u16string(u"\r\nN10 G1 X1.0 Y0.500 Z1.0 F500.0;"));  // sizes the buffers
  const int before = allocations;
  for (int move = 2; move < 100; ++move) block.Move(move);
  EXPECT_EQ(allocations - before, 0);
  EXPECT_EQ(block.out, std::u16string(u"\r\nN990 G1 X99.0 Y49.500;"));
}

}  // namespace
