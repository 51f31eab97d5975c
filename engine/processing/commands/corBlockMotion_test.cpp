/*
 * Runs rapid and linear moves against a test transformer and checks the NC text, the calls the
 * transformer received and the errors reported. A test writes the target and the labels into
 * registers; the command then sends the target on and writes one NC block per position that comes
 * back. The transformer can be told how many positions to answer, which feeds to recalculate, or
 * to find no solution. Planner and coordinate control are set up before the command, because the
 * move reads their state as it runs.
 */
#include "engine/processing/commands/corBlockMotion.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/testing/BlockEngine.h"
#include "engine/processing/testing/TestBlocks.h"

namespace {

using qvtest::BlockEngine;
using qvtest::Decimals;
using qvtest::Modal;
using qvtest::Utf8;

// Rapid (BR) and linear (LM) moves writing X and Y when changed, and F.
class MoveEngine : public BlockEngine {
 public:
  // X and Y are modal, so a line shows them only when they change. KT is the one component of the
  // tool vector set here, which gives the moves an axis along Z.
  MoveEngine() {
    Bind(u"X", Modal(1), u"X");
    Bind(u"Y", Modal(1), u"Y");
    Bind(u"F", Decimals(0), u"F");
    Feed().SetLimits(0.0, 10000.0, 3000.0);
    Register(u"KT")->SetReal(1.0, 6, 0);
    Block(u"BR", {BlockNumber(), Text(u"G0"), Param(u"X"), Param(u"Y")});
    Block(u"LM", {BlockNumber(), Text(u"G1"), Param(u"X"), Param(u"Y"), Param(u"F")});
  }
  // Fills the registers only; the transformer hears of the target when a move command runs.
  void Target(double x, double y) {
    Register(u"X")->SetReal(x, 3, 0);
    Register(u"Y")->SetReal(y, 3, 0);
  }
  void Label(const char16_t* id, const char16_t* label) { Register(id)->SetString(label); }
};

TEST(corBlockMotion, RapidMoveSplitByTheTransformerContinuesWithLinearMoves) {
  MoveEngine e;
  // The machine's place is known: at the program's start the first move
  // goes whole, unlinearised.
  corPositioningPlanner(e.shared.Positioning).Positioned();
  // The target (30, 60) comes back as three positions, 10 and 20 apart in X and Y. BR writes the
  // first with G0, and LM writes the other two with G1 and the feed.
  e.transformer->SetPositionsPerTarget(3);
  e.Feed().SetReal(500, 0, 0);
  e.Target(30, 60);
  EXPECT_EQ(Utf8(e.Command(u"BR")),
            "\r\nN10 G0 X10.0 Y20.0;\r\nN20 G1 X20.0 Y40.0 F500.0;\r\nN30 G1 X30.0 Y60.0 F500.0;");
  EXPECT_EQ(e.transformer->PendingPositions(), 0);
  // LM must end with no step pending, although it was entered with the steps of BR and not with a
  // target of its own.
  EXPECT_EQ(e.blocks.Find(u"LM")->StepPending, 0);
}

// The seventh argument of SetPosition is 0 only where MK reads JOINUP. JOINUP_3AXIS gives 1, so
// the label has to match as a whole and not just at its start.
TEST(corBlockMotion, OnlyAJoinUpMoveIsSentAsACuttingMove) {
  const struct {
    const char16_t* moveKind;
    double rapid;
  } cases[] = {{u"JOINUP", 0}, {u"JOINUP_3AXIS", 1}, {u"CUTTING", 1}, {u"APPROACH", 1}};
  for (const auto& c : cases) {
    MoveEngine e;
    e.Label(u"MK", c.moveKind);
    e.Target(1, 2);
    e.Command(u"LM");
    const auto* call = e.transformer->LastCall("SetPosition");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->Arg(6), c.rapid) << utlBstring(c.moveKind).ToUtf8();
  }
}

// F is programmed at 2500 throughout. The recalculated 1234 replaces it in the output only for
// 5AXIS with MW off, and 4321 in 3+2 work comes out as 3000, the maximum cutting feed.
TEST(corBlockMotion, WritesTheTransformersFeedOnlyInMultiaxisWorkOutsideALocalWorkplane) {
  const struct {
    const char16_t* machiningMode;
    const char16_t* localWorkplane;
    double recalculated;
    const char16_t* text;
  } cases[] = {
      {u"3AXIS", u"OFF", 1234, u"F2500.0"},  // the programmed feed, even though the transformer recalculated it
      {u"3AXIS", u"OFF", 0, u"F2500.0"},    {u"5AXIS", u"ON", 1234, u"F2500.0"},
      {u"5AXIS", u"OFF", 1234, u"F1234.0"}, {u"3+2", u"OFF", 4321, u"F3000.0"},  // clamped by the maximum cutting feed
  };
  for (const auto& c : cases) {
    MoveEngine e;
    e.Feed().SetReal(2500, 0, 0);
    e.Label(u"TA", c.machiningMode);
    e.Label(u"MW", c.localWorkplane);
    // A 0 in the table leaves the transformer without a feed of its own, so the programmed one has
    // to be written.
    if (c.recalculated) e.transformer->SetFeeds({c.recalculated});
    e.Target(1, 2);
    const std::u16string text = e.Command(u"LM");
    EXPECT_NE(text.find(c.text), std::u16string::npos) << utlBstring(text).ToUtf8();
    EXPECT_EQ(e.Feed().GetRequested(), 2500);  // the programmed value stays
  }
}

// The order of the rows matters: each changes one label against the row before, and the last
// changes both, so a reading kept from an earlier move would show.
TEST(corBlockMotion, EveryMoveReadsTheMachiningModeAndTheMoveKindAsTheyStandThen) {
  // One block over several moves, the labels changed between them.
  const struct {
    const char16_t* machiningMode;
    const char16_t* moveKind;
    const char16_t* text;  // the transformer recalculates the feed to 1234
    double rapid;
  } moves[] = {
      {u"3AXIS", u"JOINUP", u"F2500.0", 0},  {u"5AXIS", u"JOINUP", u"F1234.0", 0},
      {u"5AXIS", u"CUTTING", u"F1234.0", 1}, {u"3AXIS", u"CUTTING", u"F2500.0", 1},
      {u"3AXIS", u"JOINUP", u"F2500.0", 0},  {u"3+2", u"JOINUP_3AXIS", u"F1234.0", 1},
  };
  MoveEngine e;
  e.Feed().SetReal(2500, 0, 0);
  e.Label(u"MW", u"OFF");
  e.transformer->SetFeeds({1234});
  double x = 0;
  for (const auto& m : moves) {
    const std::string name = utlBstring(m.machiningMode).ToUtf8() + " " + utlBstring(m.moveKind).ToUtf8();
    e.Label(u"TA", m.machiningMode);
    e.Label(u"MK", m.moveKind);
    x += 1;
    e.Target(x, 2);
    const std::u16string text = e.Command(u"LM");
    EXPECT_NE(text.find(m.text), std::u16string::npos) << name << ": " << utlBstring(text).ToUtf8();
    const auto* call = e.transformer->LastCall("SetPosition");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->Arg(6), m.rapid) << name;
  }
}

// With a minimum of 1 and nothing programmed, the first cut runs at F1.0 and gives warning 16 with
// that feed as its argument. The rapid before it gives none, and neither does the second cut.
TEST(corBlockMotion, CutBeforeAnyProgrammedFeedWarnsOnceARun) {
  MoveEngine e;
  e.Feed().SetLimits(1.0, 10000.0, 3000.0);
  auto& rapidFeed = dynamic_cast<corRegRate&>(*e.Register(u"RS"));
  rapidFeed.SetLimits(0.0, 10000.0, 10000.0);
  rapidFeed.SetReal(0.0, 0, 0);  // no FEDRAT directive
  e.Label(u"MM", u"RAP");
  e.Command(u"MM");
  e.Target(1, 2);
  e.Command(u"BR");  // a rapid: no cut
  EXPECT_TRUE(e.output.messages.empty());
  e.Label(u"MM", u"LIN");
  e.Command(u"MM");
  e.Target(3, 4);
  EXPECT_EQ(Utf8(e.Command(u"LM")), "\r\nN20 G1 X3.0 Y4.0 F1.0;");
  e.Target(5, 6);
  e.Command(u"LM");
  // Read after two cuts, so a warning for each cut would show up as two numbers.
  ASSERT_EQ(e.output.MessageNumbers(), std::vector<int>{16});
  EXPECT_EQ(e.output.messages[0].flagOrKind, utlInfoOutput::kWarningKind);
  EXPECT_EQ(e.output.messages[0].args, std::vector<std::u16string>{u"1"});

  // A second engine, whose feed is programmed before the cut, gives no warning at all.
  MoveEngine programmed;
  programmed.Feed().SetReal(250, 0, 0);
  programmed.Target(1, 2);
  programmed.Command(u"LM");
  EXPECT_TRUE(programmed.output.messages.empty());
}

// The flag says how the workplane should stand and MW how it stands. They differ in the first two
// rows, which gives WF for 0 against ON and WN for 1 against OFF. With the control disabled the
// same differences add no code.
TEST(corBlockMotion, SwitchesTheLocalWorkplaneInFrontOfTheMoveUnderTheCoordinateControl) {
  const struct {
    int enabled;
    int localFlag;
    const char16_t* localWorkplane;
    const char16_t* codes;
  } cases[] = {
      {1, 0, u"ON", u"WF_LM"}, {1, 1, u"OFF", u"WN_LM"}, {1, 1, u"ON", u"LM"},
      {0, 0, u"ON", u"LM"},    {0, 1, u"OFF", u"LM"},
  };
  for (const auto& c : cases) {
    MoveEngine e;
    // The middle flag of the first group is the one for 3+2 work, the mode set on the next line.
    e.coordCtrl->Configure(c.enabled, 0, {0, c.localFlag, 0}, {0, 0, 0}, {0, 0, 0});
    e.coordCtrl->SetMachiningMode(corAutoCoordCtrl::kThreePlusTwo);
    e.Label(u"MW", c.localWorkplane);
    corBlockBase& move = *e.blocks.Find(u"LM");
    EXPECT_EQ(move.GetRedirect(u"LM"), c.codes);
    // The block map asks for the codes only where the block says it may
    // redirect: a block that says no must never answer other codes.
    EXPECT_EQ(move.HasRedirect(), c.enabled);
  }
}

// The flag for 3+2 work is 0 while MW reads ON, so WF runs as a block of its own and takes N10
// before the move takes N20. MW reads OFF afterwards, in line with the flag.
TEST(corBlockMotion, WorkplaneSwitchRunsBeforeTheMove) {
  MoveEngine e;
  e.coordCtrl->Configure(1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  e.coordCtrl->SetMachiningMode(corAutoCoordCtrl::kThreePlusTwo);
  e.Label(u"MW", u"ON");
  e.Block(u"WF", {e.BlockNumber(), e.Text(u"G69")});
  e.Target(1, 2);
  EXPECT_EQ(Utf8(e.Command(u"LM")), "\r\nN10 G69;\r\nN20 G1 X1.0 Y2.0 F0.0;");
  EXPECT_EQ(e.Register(u"MW")->GetString(0), u"OFF");
}

// The coordinate control is not configured here, so nothing switches the workplane off in front of
// the move, and the move ends with error 54.
TEST(corBlockMotion, ContinuousMultiaxisMoveInALocalWorkplaneEndsTheRun) {
  MoveEngine e;
  e.shared.MultiaxisUsed = true;
  e.shared.MultiaxisOn = true;
  e.Label(u"MW", u"ON");
  e.Target(1, 2);
  EXPECT_THROW(e.Command(u"LM"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 54);
}

// The transformer turns the table along a linearised cut, the tip on the
// CAM's line; the option file's first move of a tool turns it at the top of
// its way before the tool comes down along its axis, in every machining
// mode, so only that move goes unlinearised. No move leads there from where
// an earlier tool left the axes: the transformer places the machine there
// afresh, and the machine counts as placed after it.
TEST(corBlockMotion, OnlyTheFirstMoveOfAToolGoesUnlinearisedAndPlacesTheMachine) {
  // The command decides. The BR rows go unlinearised whatever the mode, the motion or the skip
  // request; the LM rows stay linearised, even with the machine not placed or with a skip asked
  // for.
  const struct {
    const char* name;
    const char16_t* code;
    const char16_t* motion;
    const char16_t* machiningMode;
    int placed;
    int skipBefore;
    bool unlinearised;
  } cases[] = {
      {"first cut after a tool change", u"BR", u"LIN", u"3+2", 0, 1, true},
      {"first cut after a tool change, no skip asked", u"BR", u"LIN", u"3+2", 0, 0, true},
      {"first rapid after a tool change", u"BR", u"RAP", u"3+2", 0, 1, true},
      {"first cut of a program with no tool change", u"LM", u"LIN", u"3+2", 0, 0, false},
      {"cut after a tool change in continuous work", u"BR", u"LIN", u"5AXIS", 0, 1, true},
      {"cut where the machine stands placed", u"LM", u"LIN", u"3+2", 1, 1, false},
  };
  for (const auto& c : cases) {
    MoveEngine e;
    e.Label(u"TA", c.machiningMode);
    e.Label(u"MM", c.motion);
    corPositioningPlanner planner(e.shared.Positioning);
    planner.Positioned();
    planner.AtFromPoint();
    // Comes after Positioned, which would otherwise make the machine count as placed again.
    if (!c.placed) planner.ToolChanged();
    if (c.skipBefore) planner.NextPositionUnlinearised();
    e.Target(1, 2);
    e.Command(c.code);
    // Linearisation off for the move, and back on after it.
    EXPECT_EQ(e.transformer->CountCalls("SetLinTolerance"), c.unlinearised ? 2 : 0) << c.name;
    // Reset takes the place of SetPosition for the unlinearised move, so a move makes exactly one
    // of the two calls.
    EXPECT_EQ(e.transformer->CountCalls("Reset"), c.unlinearised ? 1 : 0) << c.name;
    EXPECT_EQ(e.transformer->CountCalls("SetPosition"), c.unlinearised ? 0 : 1) << c.name;
    EXPECT_TRUE(e.shared.Positioning.MachinePlaced()) << c.name;
  }
}

// Without a position not even a block number is written, and the block is left with nothing
// pending.
TEST(corBlockMotion, MoveWithoutPositionsWritesNothing) {
  MoveEngine e;
  e.transformer->SetPositionsPerTarget(0);
  e.Target(1, 2);
  EXPECT_EQ(Utf8(e.Command(u"LM")), "");
  EXPECT_EQ(dynamic_cast<corBlockMotion&>(*e.blocks.Find(u"LM")).PositionPending, 0);
}

TEST(corBlockMotion, NestedMoveSendsItsOwnTarget) {
  MoveEngine e;
  e.Block(u"SS", {e.Text(u"M3"), e.Nested(u"LM")});
  e.Target(4, 5);
  // The nested move writes its whole line inside that of SS, end text included, hence the two
  // semicolons.
  EXPECT_EQ(Utf8(e.Run(u"SS")), "M3 \r\nN10 G1 X4.0 Y5.0 F0.0;;");
  EXPECT_EQ(e.transformer->CountCalls("SetPosition"), 1);
}

// Unlike a target that merely yields no positions, one without a solution stops the command with
// error 50.
TEST(corBlockMotion, TransformerThatFindsNoSolutionEndsTheMove) {
  MoveEngine e;
  e.transformer->SetUnreachable(true);
  e.Target(1, 2);
  EXPECT_THROW(e.Command(u"LM"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 50);
}

}  // namespace

namespace {

// The engine is built with its transformer, which is taken away afterwards: the error comes when
// the move runs, not when the block is created.
TEST(corBlockMotion, WithoutATransformerReportsError68) {
  MoveEngine e;
  e.registers.Transformer = nullptr;
  EXPECT_THROW(e.Command(u"LM"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 68);
}

// A test block with two steps takes the place of BR. LM is to carry on those steps, but the
// pending position it takes over exists only in a corBlockMotion, so the run ends with error 1.
TEST(corBlockMotion, TakesOverOnlyTheStepsOfAnotherMoveBlock) {
  MoveEngine e;
  e.Install<qvtest::SteppingMove>(u"BR").steps = 2;
  e.Block(u"BR", {e.Text(u"G0")});
  EXPECT_THROW(e.Run(u"BR"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 1);
}

}  // namespace
