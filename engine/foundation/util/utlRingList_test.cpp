/*
 * Checks the anchor-based list through a walk that joins the string values in order, so each
 * expected string shows both the items present and their sequence. The cases cover the empty ring,
 * insertion, erasure in either direction, value copies, and relinking between lists.
 */
#include "engine/foundation/util/utlRingList.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The anchor check has to come first, because the anchor's value pointer stays null and must not
// be dereferenced.
std::string Walk(utlRingList<std::string>& list) {
  std::string out;
  for (auto item = list.First(); !item->IsAnchor(); item = list.GetNext(item)) out += *list.GetValue(item);
  return out;
}

TEST(utlRingList, NewListIteratesNothing) {
  utlRingList<std::string> list;
  EXPECT_TRUE(list.First()->IsAnchor());
  EXPECT_EQ(list.First().get(), list.Anchor().get());
  EXPECT_EQ(Walk(list), "");
}

TEST(utlRingList, AppendWalkAndEraseInBothDirections) {
  utlRingList<std::string> list;
  list.Append("a");
  auto b = list.Append("b");
  list.Append("c");
  EXPECT_EQ(Walk(list), "abc");
  EXPECT_EQ(list.Count(), 3u);

  auto after = list.Erase(b, 1);
  EXPECT_EQ(*list.GetValue(after), "c");
  EXPECT_EQ(Walk(list), "ac");
  // The anchor's predecessor is the last item, c, so this also frees the item `after` points to.
  auto before = list.Erase(list.GetPrev(list.Anchor()), 0);  // erase c backwards
  EXPECT_EQ(*list.GetValue(before), "a");
  EXPECT_EQ(Walk(list), "a");
  list.InsertBefore(list.First(), "z");
  EXPECT_EQ(Walk(list), "za");
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
}

TEST(utlRingList, ItemsHoldTheirOwnCopies) {
  utlRingList<std::string> list;
  std::string value = "x";
  list.Append(value);
  value = "changed";
  EXPECT_EQ(Walk(list), "x");
  std::string joined;
  for (auto& v : list) joined += v;
  EXPECT_EQ(joined, "x");
}

TEST(utlRingList, ItemsMoveBetweenListsWithTheirValues) {
  utlRingList<std::string> list, spare;
  list.Append("a");
  auto b = list.Append("b");
  spare.Append("s");
  utlRingList<std::string>::MoveBefore(spare.First(), b);
  EXPECT_EQ(Walk(list), "a");
  EXPECT_EQ(Walk(spare), "bs");
  // Moves s behind a, giving "as"; the next call relinks s before a, giving "sa".
  utlRingList<std::string>::MoveBefore(list.Anchor(), spare.Last());
  utlRingList<std::string>::MoveBefore(list.First(), list.Last());  // within one list
  EXPECT_EQ(Walk(list), "sa");
  EXPECT_EQ(Walk(spare), "b");
}

}  // namespace
