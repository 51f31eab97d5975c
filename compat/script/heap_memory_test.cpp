// The script heap's memory: the bound on the blocks in use and on what the
// pools hold, blocks that keep their contents when they move, and freed
// blocks poisoned for the sanitizer.
#include "compat/script/heap_memory.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qvscript::detail {
namespace {

constexpr std::size_t kLimit = std::size_t{1} << 20;

struct HeapMemoryTest : ::testing::Test {
  HeapMemory memory{kLimit};
  std::vector<void*> blocks;

  // Blocks of `size` until one is refused; the bytes they hold.
  std::size_t FillWith(std::size_t size) {
    std::size_t live = 0;
    while (void* block = memory.Allocate(size, true)) {
      blocks.push_back(block);
      live += size;
      EXPECT_LE(memory.Live(), kLimit);
      EXPECT_LE(memory.Held(), 2 * kLimit);
    }
    return live;
  }
  void FreeAll() {
    for (void* block : blocks) memory.Free(block);
    blocks.clear();
  }
  ~HeapMemoryTest() override { FreeAll(); }
};

// Every block is aligned as malloc's are, whatever pool serves it (a pool of
// 24-byte blocks aligns them to 8 only), and moving keeps that.
TEST_F(HeapMemoryTest, EveryBlockIsAlignedAsMallocAlignsIt) {
  const auto aligned = [](void* block) {
    return reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) == 0;
  };
  for (std::size_t size = 1; size <= 2048; ++size) {
    for (int copy = 0; copy < 3; ++copy) {
      void* block = memory.Allocate(size, true);
      ASSERT_NE(block, nullptr);
      EXPECT_TRUE(aligned(block)) << size;
      block = memory.Reallocate(block, 20, true);
      ASSERT_NE(block, nullptr);
      EXPECT_TRUE(aligned(block)) << size << " moved to 20";
      blocks.push_back(block);
    }
  }
}

// The bound counts the blocks in use: freed ones make room again.
TEST_F(HeapMemoryTest, TheBoundCountsTheBlocksInUse) {
  EXPECT_GT(FillWith(100), kLimit * 3 / 4);
  EXPECT_TRUE(memory.Exhausted());
  // A shrinking block is never refused at the bound.
  void* last = blocks.back();
  blocks.back() = memory.Reallocate(last, 40, true);
  ASSERT_NE(blocks.back(), nullptr);
  memory.Free(blocks.back());
  blocks.pop_back();
  for (std::size_t i = 0; i < 10; ++i) {
    memory.Free(blocks.back());
    blocks.pop_back();
  }
  EXPECT_NE(memory.Allocate(700, true), nullptr);
  // Only the host's own allocations pass the bound.
  void* host = memory.Allocate(2 * kLimit, false);
  ASSERT_NE(host, nullptr);
  EXPECT_GT(memory.Live(), kLimit);
  memory.Free(host);
}

// Free blocks of one size serve no other: however the sizes change, the
// pools hold no more than twice the bound.
TEST_F(HeapMemoryTest, WhatThePoolsHoldStaysWithinTwiceTheBoundWhenBlockSizesChange) {
  const std::size_t sizes[] = {24, 56, 120, 300, 700, 24, 5000};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    FillWith(size);
    EXPECT_TRUE(memory.Exhausted());
    FreeAll();
  }
  EXPECT_LE(memory.Held(), 2 * kLimit);
}

TEST_F(HeapMemoryTest, AMovedBlockKeepsItsContents) {
  const struct {
    std::size_t from, to;
  } moves[] = {{40, 200}, {200, 40}, {100, 6000}, {6000, 100}, {6000, 60000}, {60000, 6000}, {900, 1100}};
  for (const auto& move : moves) {
    SCOPED_TRACE(::testing::Message() << move.from << " -> " << move.to);
    auto* block = static_cast<unsigned char*>(memory.Allocate(move.from, true));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < move.from; ++i) block[i] = static_cast<unsigned char>(i * 7);
    block = static_cast<unsigned char*>(memory.Reallocate(block, move.to, true));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < std::min(move.from, move.to); ++i)
      ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << "at " << i;
    memory.Free(block);
  }
}

TEST_F(HeapMemoryTest, ALargeBlockGrowsOnlyWithinTheBound) {
  const std::size_t before = memory.Held();
  void* block = memory.Allocate(100000, true);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memory.Live(), 100000u);
  const std::size_t held = memory.Held();
  EXPECT_EQ(memory.Reallocate(block, 2 * kLimit, true), nullptr);
  EXPECT_TRUE(memory.Exhausted());
  EXPECT_EQ(memory.Held(), held);
  // The refused block is still the caller's, as realloc leaves it.
  block = memory.Reallocate(block, 10000, true);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memory.Live(), 10000u);
  EXPECT_EQ(memory.Held(), held - 90000);
  EXPECT_EQ(memory.Reallocate(block, 0, true), nullptr);
  EXPECT_EQ(memory.Live(), 0u);
  EXPECT_EQ(memory.Held(), before);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(HeapMemoryTest, AFreedSmallBlockIsPoisonedUntilHandedOutAgain) {
  void* block = memory.Allocate(48, true);
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(__asan_region_is_poisoned(block, 48));
  memory.Free(block);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  void* again = memory.Allocate(48, true);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(__asan_region_is_poisoned(again, 48));
  memory.Free(again);
}
#endif

}  // namespace
}  // namespace qvscript::detail
