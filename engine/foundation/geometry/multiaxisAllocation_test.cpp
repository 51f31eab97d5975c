// Every move of a program goes through the multi-axis update and the
// workplane transform: in steady state they must not touch the heap.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/MoveLoop.h"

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

TEST(MultiaxisMoves, AllocateNothingInSteadyState) {
  qvtest::MoveLoop loop;
  loop.Move(1.0);  // the first move binds the axes and sizes the buffers
  const int before = allocations;
  int positions = 0;
  for (int move = 2; move < 100; ++move) positions += loop.Move(move);
  EXPECT_EQ(allocations - before, 0);
  EXPECT_EQ(positions, 98 * 3);
  EXPECT_EQ(*loop.map.AxisRegisters[0]->GetRawRealRef(0), 99.0);
  EXPECT_EQ(*loop.map.AxisRegisters[1]->GetRawRealRef(0), 49.5);
}

}  // namespace
