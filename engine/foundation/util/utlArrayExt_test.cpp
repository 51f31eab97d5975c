/*
 * Checks an array that keeps its elements in blocks of ten, here filled with strings. Each test
 * builds its own array and compares positions, block numbers, element addresses or exceptions.
 * Blocks count from 0, so element 19 is slot 9 of block 1.
 */
#include "engine/foundation/util/utlArrayExt.h"

#include <gtest/gtest.h>

#include "engine/foundation/util/utlBstring.h"

namespace {

using Names = utlArrayExt<utlBstring, 10>;

void Fill(Names& names, int count) {
  for (int i = 0; i < count; ++i) names.Add(utlBstring::FromInt(i));
}

TEST(utlArrayExt, AddReturnsThePositionAndOpensABlockEveryTenElements) {
  Names names;
  EXPECT_EQ(names.GetUpperBound(), -1);
  EXPECT_EQ(names.FindBlock(0), -1);
  EXPECT_EQ(names.Add(u"first"), 0);
  EXPECT_EQ(names.GetUpperBound(), 0);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(names.Add(u"x"), i);
  EXPECT_EQ(names.FindBlock(9), 0);
  EXPECT_EQ(names.Add(u"eleventh"), 10);
  EXPECT_EQ(names.FindBlock(10), 1);
  EXPECT_EQ(names.At(10), u"eleventh");
  EXPECT_EQ(names.At(0), u"first");
}

TEST(utlArrayExt, FindBlockAndAtOverThreeBlocks) {
  Names names;
  Fill(names, 25);
  struct Case {
    std::int32_t index;
    std::int32_t block;
  };
  // Index -1 gives block 0 while elements exist, but -1 once the array is empty, as the RemoveAll
  // test expects. With 25 elements 24 is the last index, so 25 finds no block.
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{19, 1}, Case{20, 2}, Case{24, 2},
                        Case{25, -1}, Case{-2, -1}})
    EXPECT_EQ(names.FindBlock(c.index), c.block) << c.index;
  for (int i = 0; i < 25; ++i) EXPECT_EQ(names.At(i), utlBstring::FromInt(i));
  // Slot 9 of block 1 and slot 0 of block 2: neighbours inside their blocks.
  EXPECT_EQ(&names.At(19), &names.At(10) + 9);
  EXPECT_EQ(&names.At(20), &names.At(24) - 4);
}

TEST(utlArrayExt, StoredElementsNeverMove) {
  Names names;
  names.Add(u"kept");
  const utlBstring* first = &names.At(0);
  // This makes 101 elements in eleven blocks, so growth that relocated earlier elements would
  // change the address held in first.
  Fill(names, 100);
  EXPECT_EQ(&names.At(0), first);
  EXPECT_EQ(*first, u"kept");
}

TEST(utlArrayExt, RemoveAllEmptiesAndTheNextAddStartsAtZero) {
  Names names;
  Fill(names, 15);
  names.RemoveAll();
  EXPECT_EQ(names.GetUpperBound(), -1);
  EXPECT_EQ(names.FindBlock(-1), -1);
  EXPECT_EQ(names.Add(u"again"), 0);
  EXPECT_EQ(names.At(0), u"again");
}

TEST(utlArrayExt, AtOutsideTheElementsThrowsInsteadOfReadingOutsideABlock) {
  Names names;
  EXPECT_THROW(names.At(0), std::out_of_range);
  Fill(names, 12);
  // Index 12 still falls within block 1, which spans 10 to 19, so the element count must be the
  // limit.
  for (std::int32_t index : {-1, 12, 20, 1000}) EXPECT_THROW(names.At(index), std::out_of_range) << index;
}

}  // namespace
