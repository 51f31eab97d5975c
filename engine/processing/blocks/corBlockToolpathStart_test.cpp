/*
 * Checks the start of a toolpath through the TP command: the look-ahead to the next tool, the
 * toolpath index, the name used in messages and the single move to the from-point. The tests read
 * the results from registers, shared data and the calls that the engine's transformer recorded.
 */
#include "engine/processing/blocks/corBlockToolpathStart.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/blocks/testing/BlockEngine.h"
#include "engine/processing/blocks/testing/ToolpathPreload.h"

namespace {

using qvtest::BlockEngine;

// Tools 1, 1, 2, 3 give 2 for the first two toolpaths and 3 for the third; the last one keeps its
// own 3. With 5, 5 no other tool follows, so the number stays 5.
TEST(corBlockToolpathStart, LooksAheadToTheNextOtherTool) {
  const struct {
    std::initializer_list<double> tools;
    std::vector<double> next;
  } cases[] = {
      {{1, 1, 2, 3}, {2, 2, 3, 3}},
      {{5, 5}, {5, 5}},
      {{4}, {4}},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    qvtest::ToolpathPreload preload(c.tools);
    e.shared.ToolpathList = &preload.toolpaths;
    std::vector<double> next;
    for (std::size_t i = 0; i < c.next.size(); ++i) {
      e.Command(u"TP");
      next.push_back(e.Register(u"PN")->GetReal(0));
    }
    EXPECT_EQ(next, c.next);
    // The index is raised once per command, so four commands end at 3.
    EXPECT_EQ(e.shared.ToolpathIndex, static_cast<int>(c.next.size()) - 1);
  }
}

TEST(corBlockToolpathStart, LeavesTheNextToolAloneWithoutAPreload) {
  BlockEngine e;
  // The 9 is a mark that would be lost if PN were written.
  e.Register(u"PN")->SetReal(9, 0, 0);
  e.Command(u"TP");
  EXPECT_EQ(e.Register(u"PN")->GetReal(0), 9);
  EXPECT_EQ(e.shared.ToolpathIndex, 0);
}

TEST(corBlockToolpathStart, NamesTheToolpathInLaterMessages) {
  BlockEngine e;
  e.Register(u"TP")->SetString(u"ROUGH POCKET");
  e.Command(u"TP");
  EXPECT_EQ(e.output.GetToolpathName(), u"ROUGH POCKET");
}

TEST(corBlockToolpathStart, OnlyTheFirstToolpathAfterTheStartBeginsAtTheFromPoint) {
  BlockEngine e;
  e.Feed().SetLimits(0.0, 10000.0, 3000.0);
  e.Register(u"TL")->SetReal(75, 3, 0);
  const double from[6] = {10, 20, 30, 0, 0, 1};
  const char16_t* ids[6] = {u"XF", u"YF", u"ZF", u"IF", u"JF", u"KF"};
  for (int k = 0; k < 6; ++k) e.Register(ids[k])->SetReal(from[k], 3, 0);
  e.shared.StartPending = 1;
  e.Command(u"TP");
  // The second start finds StartPending already cleared, so the call counts below stay at 1.
  e.Command(u"TP");
  EXPECT_EQ(e.transformer->CountCalls("Reset"), 1);
  const auto* reset = e.transformer->LastCall("Reset");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(reset->Arg(k), from[k]);
  EXPECT_EQ(e.transformer->CountCalls("SetPosition"), 1);
  EXPECT_EQ(e.transformer->LastCall("SetPosition")->Arg(6), 0);  // not rapid
  EXPECT_EQ(e.shared.StartPending, 0);
  EXPECT_EQ(e.shared.ToolpathIndex, 1);
  EXPECT_EQ(e.Register(u"TL")->GetReal(0), 75);  // the tool length is back
  EXPECT_EQ(e.transformer->ToolLength(), 75);
}

}  // namespace
