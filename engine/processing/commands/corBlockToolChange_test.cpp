/*
 * Runs the tool change codes LF and LT on a BlockEngine and checks what they leave behind: DL and
 * the angular tolerance, the text written around the local workplane, and the planner's state for
 * the next move. Each test builds its own engine, so no registers or planner flags carry over.
 */
#include "engine/processing/commands/corBlockToolChange.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/processing/testing/BlockEngine.h"

namespace {

using qvtest::BlockEngine;

// A tool of length TL, diameter TD and further length SQ.
void Tool(BlockEngine& e, double length, double diameter, double further) {
  e.Register(u"TL")->SetReal(length, 3, 0);
  e.Register(u"TD")->SetReal(diameter, 3, 0);
  e.Register(u"SQ")->SetReal(further, 3, 0);
}

TEST(corBlockToolChange, AngularToleranceFollowsTheToolsReach) {
  const struct {
    // Without a further length the reach is TL, 100; a further length of 250 takes its place.
    double further;
    double reach;
  } cases[] = {{0.0, 100.0}, {250.0, 250.0}};
  for (const auto& c : cases) {
    BlockEngine e;
    e.transformer->Tolerances().SetLinear(0.01);
    Tool(e, 100, 10, c.further);
    e.Command(u"LF");
    EXPECT_EQ(e.Register(u"DL")->GetReal(0), 100);
    matTolerances expected;
    expected.SetLinear(0.01);
    expected.SetAngularFromReach(c.reach, 5);
    EXPECT_EQ(e.transformer->Tolerances().angular, expected.angular);
    // The radius is half of TD, 10 / 2 = 5. For reach 100 the angle is asin(0.01 / 100.125), about
    // 0.0000999 radians.
    EXPECT_DOUBLE_EQ(expected.angular, std::asin(0.01 / std::hypot(c.reach, 5.0)));
  }
}

TEST(corBlockToolChange, SwitchesTheLocalWorkplaneOffFirstUnderTheControl) {
  BlockEngine e;
  e.coordCtrl->Configure(1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  e.Register(u"MW")->SetString(u"ON");
  e.Block(u"WF", {e.Text(u"G69")});
  e.Block(u"LF", {e.Text(u"T1 M6")});
  Tool(e, 100, 10, 0);
  EXPECT_EQ(e.Command(u"LF"), u"G69;T1 M6;");
  EXPECT_EQ(e.Register(u"MW")->GetString(0), u"OFF");
  // The first change left MW at OFF, so the second has nothing to switch off and writes its own
  // text alone.
  EXPECT_EQ(e.Command(u"LF"), u"T1 M6;");
}

TEST(corBlockToolChange, NextMultiaxisMoveSkipsLinearisationWhenLinearising) {
  for (int linearization : {0, 1}) {
    BlockEngine e;
    e.shared.MultiaxisLinearization = linearization;
    Tool(e, 100, 10, 0);
    e.Command(u"LT");
    // The flag must match the setting: 0 leaves it clear, 1 sets it.
    EXPECT_EQ(e.shared.Positioning.SkipNextLinearization(), linearization);
  }
}

// A 3+2 turn due with the next move: the changer takes the spindle away, so
// the transformer stands on the turned pose at once and the first move comes
// from the changer along the new axis.
TEST(corBlockToolChange, MakesADueTurnWhereTheChangerLeavesTheMachine) {
  BlockEngine e;
  e.shared.MultiaxisLinearization = 1;
  // Three coordinates, then the tool axis as a unit vector: 0.25 + 0.75 = 1.
  const double pose[6] = {5.0, 6.0, 7.0, 0.0, -0.5, 0.866025404};
  corPositioningPlanner(e.shared.Positioning).TurnWithNextMove(pose);
  Tool(e, 100, 10, 0);
  e.Command(u"LT");
  EXPECT_FALSE(e.shared.Positioning.TurnPending());
  EXPECT_FALSE(e.shared.Positioning.MachinePlaced());
  const auto* call = e.transformer->LastCall("Reset");
  ASSERT_NE(call, nullptr);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(call->Arg(k), pose[k]) << k;
}

}  // namespace
