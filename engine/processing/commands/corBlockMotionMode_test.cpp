/*
 * Runs the MM command on a test engine and checks what it leaves in F: the value, the rapid state
 * and the requested feed. Each case gets a fresh engine, with F's limits, its feed and RS set
 * before the command, since the block works from all three. The sequence cases keep one engine
 * over several commands, so that the feed remembered across a rapid counts. A last test runs a PC
 * block and checks the text of its line.
 */
#include "engine/processing/commands/corBlockMotionMode.h"

#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/testing/BlockEngine.h"

namespace {

using qvtest::BlockEngine;

// The cap of 100000 lies far above the feeds used here, so a clamped result comes from F's limits
// and not from those of RS.
void SetRapidFeed(BlockEngine& e, double value) {
  auto& rapid = dynamic_cast<corRegRate&>(*e.Register(u"RS"));
  rapid.SetLimits(0.0, 100000.0, 100000.0);
  rapid.SetReal(value, 3, 0);
}

TEST(corBlockMotionMode, PreparesTheFeedRateForTheMotionType) {
  // RS holds 1234.6 in each case. A rapid rounds it to 1235, unless F was still a cutting feed
  // with a maximum of 1000, which gives 1000.
  const struct {
    const char* name;
    const char16_t* mode;
    int rapidBefore;
    double maximumCutting;
    double feed;
    double expected;
    int rapidAfter;
  } cases[] = {
      {"rapid feed in whole units", u"RAP", 1, 3000, 100, 1235, 1},
      {"rapid clamped by the cutting maximum F had", u"RAP", 0, 1000, 100, 1000, 1},
      {"cutting feed capped", u"LIN", 1, 3000, 5000, 3000, 0},
      {"cutting feed within the maximum", u"LIN", 1, 3000, 2000, 2000, 0},
      {"a maximum of 0 is no cap", u"LIN", 0, 0, 5000, 5000, 0},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    e.Feed().SetLimits(0.0, 10000.0, c.maximumCutting);
    // F takes its value as a cutting feed. The rapid state of the case is set only after that, as
    // the command is to find it.
    e.Feed().Rapid = 0;
    e.Feed().SetReal(c.feed, 3, 0);
    e.Feed().Rapid = c.rapidBefore;
    SetRapidFeed(e, 1234.6);
    e.Register(u"MM")->SetString(c.mode);
    e.Command(u"MM");
    EXPECT_EQ(e.Feed().GetReal(0), c.expected) << c.name;
    EXPECT_EQ(e.Feed().Rapid, c.rapidAfter) << c.name;
  }
}

// The feed commands around a rapid, as the toolpath input gives them: a
// FEDRAT's F, a motion mode MM, then the feed of the next cutting move.
TEST(corBlockMotionMode, CutAfterARapidIsFedAtTheCuttingFeed) {
  const struct {
    const char* name;
    std::vector<std::pair<const char16_t*, double>> commands;  // {u"F", feed} or {mode, 0}
    double expected;
  } cases[] = {
      {"the feed programmed before the rapid comes back", {{u"F", 250}, {u"RAP", 0}, {u"LIN", 0}}, 250},
      {"a feed after the rapid sets its own", {{u"F", 250}, {u"RAP", 0}, {u"F", 300}, {u"LIN", 0}}, 300},
      {"two rapids keep the feed from before the first", {{u"F", 250}, {u"RAP", 0}, {u"RAP", 0}, {u"LIN", 0}}, 250},
      {"clamped for cutting", {{u"F", 9000}, {u"RAP", 0}, {u"LIN", 0}}, 3000},
      {"no feed programmed gives the minimum", {{u"RAP", 0}, {u"LIN", 0}}, 1},
      {"a cut without a rapid keeps its feed", {{u"F", 250}, {u"LIN", 0}, {u"LIN", 0}}, 250},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    e.Feed().SetLimits(1.0, 10000.0, 3000.0);
    SetRapidFeed(e, 5000);
    for (const auto& [what, feed] : c.commands) {
      // A feed goes straight into the register, without a command; a mode is written to MM and
      // then run.
      if (std::u16string_view(what) == u"F") {
        e.Feed().SetReal(feed, 3, 0);
        continue;
      }
      e.Register(u"MM")->SetString(what);
      e.Command(u"MM");
    }
    EXPECT_EQ(e.Feed().Rapid, 0) << c.name;
    EXPECT_EQ(e.Feed().GetReal(0), c.expected) << c.name;
    // The request keeps the programmed 9000 where the cutting maximum brings F down to 3000. In
    // the other cases the two are equal.
    EXPECT_EQ(e.Feed().GetRequested(), c.expected == 3000 ? 9000 : c.expected) << c.name;
  }
}

// Only RS gets limits here. F has none to clamp the rapid feed with, so the command ends with
// error 26.
TEST(corBlockMotionMode, RapidMotionNeedsFeedRateLimits) {
  BlockEngine e;
  SetRapidFeed(e, 1234.6);
  e.Register(u"MM")->SetString(u"RAP");
  EXPECT_THROW(e.Command(u"MM"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 26);
}

// The comment is a word of the block's line: set apart from the words
// before it, and before the line's end text.
TEST(corBlockPermComment, WritesTheCommentAsAWordOfTheBlocksLine) {
  struct Case {
    const char16_t* comment;
    const char16_t* line;
  };
  for (const Case& c : {Case{u"(KEEP CLAMPS)", u"\r\nN10 M1 (KEEP CLAMPS);"}, Case{u"", u"\r\nN10 M1;"}}) {
    BlockEngine e;
    // The template holds no word for the comment: the block adds it itself, and an empty one
    // leaves no blank before the end text.
    e.Block(u"PC", {e.BlockNumber(), e.Text(u"M1")});
    e.Register(u"PC")->SetString(c.comment);
    EXPECT_EQ(e.Command(u"PC"), c.line);
  }
}

}  // namespace
