/*
 * Exercises single records first (precedence of own values, links, collecting) and then the list:
 * its bounds, its walking position, its matching rules and the stable addresses of its records.
 * Most cases build their input with the Record helper, and the walking and matching tests run
 * through tables of expected results.
 */
#include "engine/processing/preload/corPreloadInfoList.h"

#include <gtest/gtest.h>

namespace {

using qvcom::Variant;

// Goes through AddValue, so a name listed twice keeps its first value, which
// FirstValueOfANameStays relies on.
corPreloadInfo Record(std::initializer_list<std::pair<const char16_t*, Variant>> values) {
  corPreloadInfo record;
  for (const auto& [name, value] : values) record.AddValue(name, value);
  return record;
}

TEST(PreloadInfoTest, OwnValuesComeBeforeLinkedOnes) {
  // Both records hold VE, to show which one wins, while TN and TS are each held by one side only,
  // to show the lookup across the link in both directions.
  corPreloadInfo toolpath = Record({{u"TN", Variant(3.0)}, {u"VE", Variant(u"rough")}});
  corPreloadInfo tool = Record({{u"TS", Variant(u"A")}, {u"VE", Variant(u"tool")}});
  toolpath.Link(tool);

  EXPECT_EQ(toolpath.GetValue(u"VE"), Variant(u"rough"));
  EXPECT_EQ(toolpath.GetValue(u"TS"), Variant(u"A"));  // the tool's
  EXPECT_EQ(tool.GetValue(u"TN"), Variant(3.0));       // the toolpath's
  EXPECT_TRUE(toolpath.GetValue(u"ts").IsEmpty());     // names compare exactly
  ASSERT_EQ(tool.GetLinkCount(), 1);
  EXPECT_EQ(tool.GetLink(0).get(), &toolpath);
}

TEST(PreloadInfoTest, FirstValueOfANameStays) {
  corPreloadInfo record = Record({{u"TS", Variant(u"A")}, {u"TS", Variant(u"B")}});
  EXPECT_EQ(record.GetValue(u"TS"), Variant(u"A"));
  EXPECT_EQ(record.Count(), 1);
}

TEST(PreloadInfoTest, CollectValuesTakesOwnValueOrEveryLinkedOne) {
  corPreloadInfo tool = Record({{u"TS", Variant(u"A")}});
  corPreloadInfo first = Record({{u"VE", Variant(u"one")}});
  corPreloadInfo second;  // no VE: gives nothing
  corPreloadInfo third = Record({{u"VE", Variant(u"three")}});
  for (corPreloadInfo* toolpath : {&first, &second, &third}) tool.Link(*toolpath);

  // Starts with a value in it, so the first check also proves that CollectValues empties the
  // vector.
  std::vector<Variant> values{Variant(1)};
  tool.CollectValues(u"VE", values);
  EXPECT_EQ(values, (std::vector<Variant>{Variant(u"one"), Variant(u"three")}));
  tool.CollectValues(u"TS", values);
  EXPECT_EQ(values, std::vector<Variant>{Variant(u"A")});
  tool.CollectValues(u"XX", values);
  EXPECT_TRUE(values.empty());
}

TEST(PreloadInfoListTest, PositionsOutsideTheListAnswerTheEmptyRecord) {
  corPreloadInfoList list;
  EXPECT_TRUE(list.At(0).IsNull());
  EXPECT_TRUE(list.Next().IsNull());
  EXPECT_TRUE(list.Current().IsNull());
  for (int i = 0; i < 3; ++i) list.Add(Record({{u"TN", Variant(i)}}));

  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(2).GetIndex(), 2);
  // With three records the last index is 2: -1 lies just before the list, 3 just past it and 5
  // well beyond.
  for (int index : {-1, 3, 5}) {
    EXPECT_TRUE(list.At(index).IsNull()) << index;
    EXPECT_TRUE(list.At(index).GetValue(u"TN").IsEmpty()) << index;
  }
}

TEST(PreloadInfoListTest, WalksWithItsPosition) {
  corPreloadInfoList list;
  for (int i = 0; i < 2; ++i) list.Add(Record({{u"TN", Variant(i)}}));
  // Turns a record into its index, with -1 for the empty record, so that the expectations can be
  // plain numbers.
  const auto tn = [](const corPreloadInfo& record) { return record.IsNull() ? -1 : record.GetIndex(); };

  // Before the first Advance: no current record, the next is the first.
  EXPECT_EQ(tn(list.Current()), -1);
  EXPECT_EQ(tn(list.Next()), 0);
  EXPECT_EQ(tn(list.Previous()), -1);
  // Each row is the state after one more Advance over two records. The third call finds 1 + 1 < 2
  // false and leaves the position at 1, where Next repeats the current record and Previous gives
  // record 0.
  const struct {
    int position, current, next, previous;
  } steps[] = {{0, 0, 1, -1}, {1, 1, 1, 0}, {1, 1, 1, 0}};  // the last Advance stays at the end
  for (const auto& step : steps) {
    EXPECT_EQ(list.Advance(), step.position);
    EXPECT_EQ(tn(list.Current()), step.current);
    EXPECT_EQ(tn(list.Next()), step.next);
    EXPECT_EQ(tn(list.Previous()), step.previous);
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(tn(list.Current()), -1);
  // Clear put the position back to -1, and with no records 0 < 0 is false, so Advance does not
  // move it.
  EXPECT_EQ(list.Advance(), -1);
}

TEST(PreloadInfoListTest, FindComparesTypeAndValue) {
  // The records differ just where matching is strict: A against a in case, 10.0 against 10 in
  // type, then a null value and a record with no values at all.
  corPreloadInfoList list;
  list.Add(Record({{u"TS", Variant(u"A")}, {u"D", Variant(10.0)}}));
  list.Add(Record({{u"TS", Variant(u"a")}, {u"D", Variant(10)}}));
  list.Add(Record({{u"TS", Variant(u"A")}, {u"N", Variant::Null()}}));
  list.Add(Record({}));

  const struct {
    const char16_t* name;
    Variant value;
    int matches, last;
  } cases[] = {
      {u"TS", Variant(u"A"), 2, 2},                                   // texts compare exactly
      {u"D", Variant(10.0), 1, 0},                                    // a real does not match an integer
      {u"D", Variant(10), 1, 1},     {u"N", Variant::Null(), 0, -1},  // null never matches
      {u"TS", Variant(), 1, 3},                                       // a record without the name has the empty value
      {u"TS", Variant(u"B"), 0, -1},
  };
  for (const auto& c : cases) {
    // A fresh pointer for each case, so that one still unset after Find shows that no match left
    // it alone; this is read as -1 below.
    utlSafePointer<corPreloadInfo> link;
    EXPECT_EQ(list.Find(c.name, c.value, link), c.matches) << utlBstring(c.name).ToUtf8();
    EXPECT_EQ(list.Count(c.name, c.value), c.matches) << utlBstring(c.name).ToUtf8();
    EXPECT_EQ(link ? link->GetIndex() : -1, c.last) << utlBstring(c.name).ToUtf8();
  }
}

TEST(PreloadInfoListTest, StoredRecordsStayWhereTheyAre) {
  corPreloadInfoList list;
  utlSafePointer<corPreloadInfo> first;
  list.Add(Record({{u"TS", Variant(u"A")}}), first);
  // Enough additions to make the container grow many times; storage that moved its elements would
  // leave `first` pointing at an old address.
  for (int i = 0; i < 10000; ++i) list.Add(Record({{u"TN", Variant(i)}}));
  EXPECT_EQ(first.get(), &list.At(0));
  EXPECT_EQ(first->GetValue(u"TS"), Variant(u"A"));
}

TEST(PreloadInfoListTest, TheEmptyRecordStaysEmpty) {
  corPreloadInfoNull null;
  // The override drops the value, so a list's shared empty record cannot be filled by accident.
  null.AddValue(u"TS", Variant(u"A"));
  EXPECT_TRUE(null.GetValue(u"TS").IsEmpty());
  EXPECT_EQ(null.Count(), 0);
}

}  // namespace
