#include "engine/processing/positioning/corPositioningPlanner.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr double kNone = corHeight::kNone;

// The example machines' heights: clearance 50, approach distance 5.
corWaySettings Settings() {
  corWaySettings settings;
  settings.clearance = 50;
  settings.approach = 5;
  return settings;
}

corToolStanding Unknown() { return {}; }
corToolStanding Changer() { return {corToolPlace::kChanger, 0.0, kNone, false}; }
corToolStanding At(double height, double reached = kNone, bool byCycle = false) {
  return {corToolPlace::kKnown, height, std::isnan(reached) ? height : reached, byCycle};
}

// Where a cycle left the tool: at `height` over a hole whose R plane is
// `rPlane`.
corToolStanding OverHole(double height, double rPlane) {
  corToolStanding standing = At(height, height, true);
  standing.holeRPlane = rPlane;
  return standing;
}

corCamNext Point(double start, bool alongTool = false, bool turns = false) {
  corCamNext next;
  next.start = start;
  next.alongTool = alongTool;
  next.turns = turns;
  return next;
}
corCamNext Cut(double start) {
  corCamNext next = Point(start);
  next.kind = corNextKind::kCut;
  return next;
}
corCamNext ArcStart(double start, bool alongTool) {
  corCamNext next = Cut(start);
  next.alongTool = alongTool;
  return next;
}
corCamNext Cycle(double rPlane, bool g98, corNextKind kind = corNextKind::kCycle, bool turns = false) {
  corCamNext next;
  next.kind = kind;
  next.start = rPlane - 3;
  next.rPlane = rPlane;
  next.returnsToInitial = g98;
  next.turns = turns;
  return next;
}

void ExpectHeight(double actual, double expected, const char* part, const char* name) {
  if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << name << ": " << part << " " << actual;
  else
    EXPECT_DOUBLE_EQ(actual, expected) << name << ": " << part;
}

// Every pair of states of the planner's table: where the tool stands, the
// CAM's next start, and the way that takes it there.
TEST(PositioningPlanner, PlansTheWayForEveryPairOfStates) {
  struct Case {
    const char* name;
    corToolStanding from;
    corCamNext next;
    double rise, travel, down, level;
    bool feeds;
  };
  const Case cases[] = {
      {"program start, a rapid's point", Unknown(), Point(10), 50, 50, 10, 10, false},
      {"program start, a point above the clearance", Unknown(), Point(80), 80, 80, kNone, 80, false},
      {"program start, a cut", Unknown(), Cut(-2), 50, 50, kNone, -2, true},
      {"program start, a cut high on a tall part", Unknown(), Cut(60), 65, 65, kNone, 60, true},
      {"program start, a G99 cycle", Unknown(), Cycle(2, false), 50, 50, 2, 2, false},
      {"program start, a G98 cycle", Unknown(), Cycle(2, true), 50, 50, kNone, 50, false},
      {"the changer, a rapid's point", Changer(), Point(5), kNone, kNone, 5, 5, false},
      {"the changer, a cut", Changer(), Cut(-2), kNone, kNone, 50, -2, true},
      {"the changer, a cut whose approach is above the clearance", Changer(), Cut(60), kNone, kNone, 65, 60, true},
      {"the changer, a G99 cycle", Changer(), Cycle(2, false), kNone, kNone, 2, 2, false},
      {"the changer, a G98 cycle", Changer(), Cycle(2, true), kNone, kNone, 50, 50, false},
      {"the changer, a G98 cycle on a tall part", Changer(), Cycle(75, true), kNone, kNone, 75, 75, false},
      // A G98 group's initial level is where it travels: never lower than
      // where the last group left the tool.
      {"after a G98 group on a boss, a G98 cycle", At(10, 10, true), Cycle(2, true), 50, 50, 10, 10, false},
      {"after a G98 group on a boss, a G99 cycle", At(10, 10, true), Cycle(2, false), 50, 50, 2, 2, false},
      // R planes above the clearance: the tool rises to them first.
      {"after a cycle on a tall part, a G99 cycle", At(70, 70, true), Cycle(75, false), 75, 75, kNone, 75, false},
      {"after a cycle on a tall part, a G98 cycle", At(70, 70, true), Cycle(75, true), 75, 75, kNone, 75, false},
      {"after a cycle, the toolpath higher before", At(70, 90, true), Cycle(75, false), 90, 90, 75, 75, false},
      {"after a G99 group high above, a cycle", At(60, 60, true), Cycle(2, false), kNone, 60, 2, 2, false},
      // The CAM's own move positions the tool for a cycle: it only rises to
      // the R plane where that lies above.
      {"after a CAM move, a G98 cycle below", At(5), Cycle(2, true), kNone, kNone, kNone, 5, false},
      {"after a CAM move, a cycle above the tool", At(0), Cycle(2, false), 2, kNone, kNone, 2, false},
      {"in a cycle, a further hole", At(10, 10, true), Cycle(6, false, corNextKind::kHole), kNone, kNone, kNone, 10,
       false},
      {"in a cycle, a higher hole", At(10, 10, true), Cycle(15, false, corNextKind::kHole), 15, kNone, kNone, 15,
       false},
      {"in a cycle, a G99 hole along another axis", At(10, 10, true), Cycle(6, false, corNextKind::kHole, true), 50, 50,
       6, 6, false},
      {"in a cycle, a G98 hole along another axis", At(10, 10, true), Cycle(6, true, corNextKind::kHole, true), 50, 50,
       kNone, 50, false},
      // An arc right after a cycle starts where the CAM's does: down over
      // the last hole no lower than its R plane, cut onto the start.
      {"after a G98 group, an arc at the last hole", OverHole(50, 2), ArcStart(-2, true), kNone, kNone, 3, -2, true},
      {"after a G98 group, an arc under a high R", OverHole(50, 12), ArcStart(-2, true), kNone, kNone, 12, -2, true},
      {"after a G99 group, an arc whose approach is above R", OverHole(2, 2), ArcStart(0, true), 5, kNone, kNone, 0,
       true},
      {"after a group, an arc elsewhere", OverHole(30, 2), ArcStart(-2, false), 50, 50, kNone, -2, true},
      {"after a move, a FROM above the clearance", At(20), Point(120), 120, 120, kNone, 120, false},
      {"after a move, a FROM below", At(20), Point(5), 50, 50, 5, 5, false},
      {"after a move high up, a FROM below", At(60), Point(5), kNone, 60, 5, 5, false},
      {"after a move, the toolpath higher before", At(20, 80), Point(5), 80, 80, 5, 5, false},
      {"on another workplane, where the tip stood", At(20), Point(20, false, true), 50, 50, 20, 20, false},
      {"a point straight above", At(20), Point(80, true), 80, kNone, kNone, 80, false},
      {"a point straight below", At(20), Point(5, true), kNone, kNone, 5, 5, false},
      {"a point straight below, turned", At(20), Point(5, true, true), 50, 50, 5, 5, false},
      {"a point a hair above", At(20), Point(20.0004, true), kNone, kNone, kNone, 20.0004, false},
  };
  for (const Case& c : cases) {
    const corWay way = corPositioningPlanner::PlanWay(c.from, c.next, Settings());
    EXPECT_TRUE(way.planned) << c.name;
    ExpectHeight(way.rise, c.rise, "rise", c.name);
    ExpectHeight(way.travel, c.travel, "travel", c.name);
    ExpectHeight(way.down, c.down, "down", c.name);
    ExpectHeight(way.level, c.level, "level", c.name);
    EXPECT_EQ(way.feeds, c.feeds) << c.name;
    EXPECT_EQ(way.turns, c.next.turns) << c.name;
  }
}

// The rule the table holds: no way ever comes down at rapid lower than the
// start (or its approach), and none travels lower than where the tool
// stands, the clearance or the start.
TEST(PositioningPlanner, NoWayComesDownBelowItsStartNorTravelsBelowWhereTheToolStands) {
  const corToolStanding froms[] = {Unknown(),        Changer(),         At(-5), At(10), At(30, 80),
                                   At(10, 10, true), At(120, 120, true)};
  for (const corToolStanding& from : froms) {
    for (double start : {-10.0, 0.0, 5.0, 45.0, 60.0, 100.0}) {
      for (int kind = 0; kind < 4; ++kind) {
        for (bool turns : {false, true}) {
          corCamNext next = kind == 2 || kind == 3 ? Cycle(start + 3, kind == 3)
                            : kind == 1            ? Cut(start)
                                                   : Point(start);
          next.turns = turns;
          const corWay way = corPositioningPlanner::PlanWay(from, next, Settings());
          const double floor = kind == 1 ? start + 5 : kind >= 2 ? start + 3 : start;
          if (!std::isnan(way.down)) {
            EXPECT_GE(way.down, floor - 1e-9) << kind << " " << start;
          }
          if (!std::isnan(way.travel)) {
            if (from.place == corToolPlace::kKnown) {
              EXPECT_GE(way.travel, from.height - 1e-9);
            }
            EXPECT_GE(way.travel, 50 - 1e-9);
            EXPECT_GE(way.travel, floor - 1e-9);
          }
          // A turn is made at the top of the way, never at the part.
          if (way.turns && from.place != corToolPlace::kChanger) {
            EXPECT_FALSE(std::isnan(way.travel));
          }
        }
      }
    }
  }
}

// The cycle's level through a group and the next: G98 returns to where the
// tool stood, a higher hole lifts it, and the next group starts from there.
TEST(PositioningPlanner, KeepsTheCycleLevelFromGroupToGroup) {
  corPositioningState state;
  corPositioningPlanner planner(state);
  planner.HeightsGiven(50, 5);
  planner.StandsAt(5);  // the CAM's rapid over the first hole
  planner.CycleStarts(Cycle(2, true), 2);
  EXPECT_DOUBLE_EQ(state.CycleLevel(), 5);
  // A hole on a boss: the cycle restarts at its R plane, which G98 then
  // returns to.
  const corWay& boss = planner.HoleReached(Cycle(10, true, corNextKind::kHole));
  EXPECT_DOUBLE_EQ(boss.rise, 10);
  EXPECT_DOUBLE_EQ(state.Standing().height, 10);
  planner.CycleEnded();
  // The next group, straight after: over its first hole at the clearance,
  // down no lower than the tool stood.
  const corWay& next = planner.CycleStarts(Cycle(2, true), 2);
  EXPECT_DOUBLE_EQ(next.rise, 50);
  EXPECT_DOUBLE_EQ(next.down, 10);
  EXPECT_DOUBLE_EQ(state.CycleLevel(), 10);
  // A CAM move after the cycle: the next cycle is the CAM's to position.
  planner.CycleEnded();
  planner.StandsAt(30);
  const corWay& afterMove = planner.CycleStarts(Cycle(2, true), 2);
  EXPECT_TRUE(std::isnan(afterMove.rise));
  EXPECT_TRUE(std::isnan(afterMove.travel));
  EXPECT_DOUBLE_EQ(state.CycleLevel(), 30);
}

// The tool's pose after each hole is where the control left it: over the
// hole along the tool, at the initial level (G98) or the hole's R (G99).
TEST(PositioningPlanner, PoseStandsOverTheHoleWhereTheCycleLeftIt) {
  struct Case {
    const char* name;
    bool g98;
    double up;  // along the tool from the hole's point
  };
  const Case cases[] = {{"G98", true, 30 - 4}, {"G99", false, 6 - 4}};
  for (const Case& c : cases) {
    corPositioningState state;
    corPositioningPlanner planner(state);
    planner.HeightsGiven(50, 5);
    // The hole's point at height 4 along a tool tilted in the Y Z plane
    // (an axis not of unit length, as the input may give it).
    const double axis[3] = {0.0, -0.6, 0.8}, hole[6] = {10, 0, 0, axis[0] * 2, axis[1] * 2, axis[2] * 2};
    planner.StandsAt(30);
    planner.ToolStandsAt(hole);
    corCamNext next = Cycle(6, c.g98);
    next.start = 4;
    planner.CycleStarts(next, 2);
    const double* pose = state.ToolPose();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pose[k], hole[k] + c.up * axis[k], 1e-12) << c.name << " " << k;
    EXPECT_DOUBLE_EQ(state.Standing().holeRPlane, 6) << c.name;
    // A further hole at height 3, its R at 6.
    const double further[6] = {20, 0, 0, axis[0], axis[1], axis[2]};
    planner.ToolStandsAt(further);
    planner.HoleReached(Cycle(6, c.g98, corNextKind::kHole));
    const double up = (c.g98 ? 30 : 6) - 3;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(state.ToolPose()[k], further[k] + up * axis[k], 1e-12) << c.name << " further " << k;
  }
}

// The heights a toolpath reached hold until the next toolpath or tool.
TEST(PositioningPlanner, ForgetsTheHeightsReachedAtAToolpathOrToolChange) {
  corPositioningState state;
  corPositioningPlanner planner(state);
  planner.HeightsGiven(50, 5);
  planner.StandsAt(90);
  planner.StandsAt(20);
  EXPECT_DOUBLE_EQ(state.Standing().reached, 90);
  planner.ToolpathStarted();
  planner.StandsAt(20);
  EXPECT_DOUBLE_EQ(state.Standing().reached, 20);
  planner.ToolChanged();
  EXPECT_EQ(state.Standing().place, corToolPlace::kChanger);
  EXPECT_TRUE(std::isnan(state.Standing().reached));
  planner.ProgramStarted();
  EXPECT_EQ(state.Standing().place, corToolPlace::kUnknown);
}

}  // namespace
