/*
 * Checks the record map and the word lists it holds. The first test builds the standard map and
 * compares its counts, flags and elements with a small table, along with lookups that must fail.
 * The second adds pairs that the arrays cannot index, and the third builds nested lists by hand to
 * check positions and owners.
 */
#include "pathinput/trdRecordMap.h"

#include <gtest/gtest.h>

#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdStandardRecordMap.h"

namespace {

TEST(trdRecordMap, TheStandardMapHoldsThirtyFourRecordTypes) {
  trdRecordMap map;
  trdBuildStandardRecordMap(map);
  ASSERT_EQ(map.Size(), 34u);
  int handCoded = 0;
  for (const auto& [pair, record] : map.Records()) {
    // Walking the ordered map and asking Find for the same pair shows that both ways of storage
    // agree.
    EXPECT_EQ(map.Find(pair.first, pair.second), record.get());
    if (record->flag == trdRecordDescriptor::kHandCoded) ++handCoded;
  }
  EXPECT_EQ(handCoded, 23);
  struct Case {
    std::int32_t recordClass, code, flag;
    const char16_t* element;
  } const cases[] = {
      {2000, 1009, trdRecordDescriptor::kHandCoded, u"FE"},  // described, yet translated by hand
      {5000, 5, trdRecordDescriptor::kHandCoded, u""},        {32000, 6, trdRecordDescriptor::kHandCoded, u""},
      {2000, 1007, trdRecordDescriptor::kTableDriven, u"CC"}, {20000, 0, trdRecordDescriptor::kTableDriven, u"DT"},
      {29000, 0, trdRecordDescriptor::kTableDriven, u""},     {30000, 0, trdRecordDescriptor::kTableDriven, u""},
  };
  for (const Case& c : cases) {
    const trdRecordDescriptor* record = map.Find(c.recordClass, c.code);
    ASSERT_NE(record, nullptr) << c.recordClass << ":" << c.code;
    EXPECT_EQ(record->flag, c.flag) << c.recordClass << ":" << c.code;
    EXPECT_EQ(record->element, c.element) << c.recordClass << ":" << c.code;
  }
  // The misses take different ways: 1008 is a hole in an indexed class, while -2000, 2500, code
  // 70000 and class 99000 fail Indexable and are searched in the ordered map.
  for (const auto& [recordClass, code] : std::initializer_list<std::pair<std::int32_t, std::int32_t>>{
           {14000, 0}, {2000, 1008}, {-2000, 5}, {2500, 5}, {5000, 70000}, {99000, 1}})
    EXPECT_EQ(map.Find(recordClass, code), nullptr) << recordClass << ":" << code;
}

TEST(trdRecordMap, PairsOutsideTheIndexAreFoundToo) {
  trdRecordMap map;
  // 2500 is no multiple of 1000, 99000 / 1000 = 99 is beyond the 64 indexed classes, and the last
  // pair is negative.
  trdRecordDescriptor* odd = map.AddRecord(2500, 7, trdRecordDescriptor::kTableDriven);
  trdRecordDescriptor* large = map.AddRecord(99000, 5000, trdRecordDescriptor::kTableDriven);
  trdRecordDescriptor* negative = map.AddRecord(-1, -1, trdRecordDescriptor::kHandCoded);
  EXPECT_EQ(map.Find(2500, 7), odd);
  EXPECT_EQ(map.Find(99000, 5000), large);
  EXPECT_EQ(map.Find(-1, -1), negative);
  // A pair is added once; adding it again gives the first descriptor.
  EXPECT_EQ(map.AddRecord(2500, 7, trdRecordDescriptor::kHandCoded), odd);
  EXPECT_EQ(odd->flag, trdRecordDescriptor::kTableDriven);
  EXPECT_EQ(map.Size(), 3u);
}

TEST(trdWordList, StringsTakeNoPositionOfTheirOwn) {
  trdWordList top;
  top.AddWord(kWordInteger);
  trdWordDescriptor* minor = top.AddWord(kWordMinor);
  EXPECT_EQ(top.positionCount, 2);
  trdWordList* list = minor->AddMinorList(5);
  list->AddWord(kWordString);
  list->AddWord(kWordReal, u"DW");
  trdWordList* nested = list->AddWord(kWordMinor)->AddMinorList(1);
  nested->AddWord(kWordString, u"MK", u"LINK");
  nested->AddWord(kWordInteger);
  EXPECT_EQ(list->positionCount, 2);
  EXPECT_EQ(list->owningList, &top);
  EXPECT_EQ(nested->CountOwnPositions(), 3);
  // One integer here, the real and the minor word of list, and the two words of top: 1 + 2 + 2 =
  // 5.
  EXPECT_EQ(nested->CountPositions(), 5);
  EXPECT_EQ(minor->FindMinorList(5), list);
  EXPECT_EQ(minor->FindMinorList(6), nullptr);
  EXPECT_EQ(minor->AddMinorList(5), list);
  EXPECT_EQ(list->words[1]->numberFormat, 4);
  EXPECT_EQ(list->words[1]->owner, list);
}

}  // namespace
