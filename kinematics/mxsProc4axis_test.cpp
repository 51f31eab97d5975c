// The 4-axis engine: the cone of one rotary axis, the signed angle of an aim
// on it, its limits for rapid and feed moves, the machines it cannot serve,
// and the direction it reaches on an arc.
#include <cmath>

#include "kinematics/mxsProc4axis.h"
#include "kinematics/testing/ProcessorFixture.h"
#include "kinematics/testing/ToolDirections.h"

namespace {

using qvtest::ProcessorTest;
using V = matVector3D;
using qvtest::kDegrees;
using qvtest::TableA;
using qvtest::Tilted;

class FourAxisTest : public ProcessorTest {
 protected:
  mxsProc4axis& engine = processor.fourAxisEngine;

  static double AxisA(const mtkPosition& position) { return qvtest::AxisDegrees(position, u"A"); }
};

TEST_F(FourAxisTest, AnAimOnTheConeGivesItsSignedTurnFromTheRecordedTool) {
  ASSERT_EQ(engine.Init(V(0, 0, 1), Tilted(30, 0), 0.25), 1);
  EXPECT_EQ(engine.needsInit, 0);
  EXPECT_NEAR(engine.coneAngle * kDegrees, 30, 1e-12);
  const struct {
    V aim;
    int result;
    double angle;  // degrees
  } cases[] = {
      {Tilted(30, 90), 1, 90},   {Tilted(30, -90), 1, -90}, {Tilted(30, 0), 1, 0},
      {Tilted(30, 180), 1, 180}, {Tilted(31, 90), 0, 0},  // off the cone
      {Tilted(29, 90), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    double angle = 0.0;
    ASSERT_EQ(engine.Solve(c.aim, angle), c.result);
    if (!c.result) continue;
    // A half-turn has either sign.
    EXPECT_NEAR(std::fabs(c.angle) < 180 ? angle * kDegrees : std::fabs(angle * kDegrees), c.angle, 1e-9);
  }
  EXPECT_EQ(engine.baseValue, 0.25);  // Calculate adds it

  // A tool along the axis cannot be turned by it.
  engine.Reset();
  EXPECT_EQ(engine.Init(V(0, 0, 1), V(0, 0, 2), 0.0), 0);
  EXPECT_EQ(engine.Init(V(0, 0, 1), V(0, 0, -1), 0.0), 0);
  EXPECT_EQ(engine.needsInit, 1);
}

TEST_F(FourAxisTest, ARotaryTableTurnsTheToolIntoEachAim) {
  LoadListing(qvtest::RotaryTableA(u"-180", u"180").c_str());
  const struct {
    V aim;
    double a;
  } moves[] = {
      {TableA(30), 30}, {TableA(-45), -45}, {TableA(-45), -45},  // the same aim: nothing moves
      {TableA(0), 0},   {TableA(350), -10},                      // brought near the current value, within the limits
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.a);
    std::vector<mtkPosition> positions;
    ASSERT_EQ(RaisedError([&] { positions = Move({1, 2, 3}, move.aim); }), 0) << LastText();
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(AxisA(positions[0]), move.a, 1e-9);
    ExpectNear(processor.chain.GetToolVector(), move.aim, 1e-9);
    ExpectNear(processor.chain.GetToolTip(), V(1, 2, 3), 1e-9);
  }
  // Directions off the cone of A cannot be reached.
  EXPECT_EQ(RaisedError([&] { Move({1, 2, 3}, V(1, 0, 1)); }), 233);
}

TEST_F(FourAxisTest, AValueOneTurnAwayFitsAFeedMoveButNotARapidOne) {
  LoadListing(qvtest::RotaryTableA(u"-100", u"300").c_str());
  for (double a : {90.0, 180.0, 280.0}) ASSERT_EQ(Move({1, 2, 3}, TableA(a)).size(), 1u);
  // 320 lies beyond the maximum; one turn down, -40, fits.
  EXPECT_EQ(RaisedError([&] { Move({1, 2, 3}, TableA(320)); }), 232);
  EXPECT_EQ(LastText(),
            "Rotary axis coordinate limit exceeded.  Coordinate: 'Machine A' Value = 320.000 Max = 300.000 "
            "Min = -100.000.");

  processor.SetRapid(0);
  processor.linearizationNeeded = 1;  // a whole-turn step is not subdivided
  const auto positions = Move({1, 2, 3}, TableA(320));
  ASSERT_EQ(positions.size(), 1u) << LastText();
  EXPECT_NEAR(AxisA(positions[0]), -40, 1e-9);
}

TEST_F(FourAxisTest, AToolAlongTheFreeAxisCannotBeTurned) {
  // One rotary axis: C about the vertical tool.
  LoadFile("example.mtd");
  EXPECT_EQ(RaisedError([&] { Move({1, 2, 3}, Tilted(10, 0)); }), 207);
  EXPECT_EQ(LastText(), "Can't initialise 4-axis calculation engine. Machine kinematics is configured incorrectly");

  // Two rotary axes, A locked: C alone is left, again about the tool.
  processor.Clear();
  LoadFile("table_table_ac.mtd");
  processor.chain.FindJoint(u"A")->coordinate.locked = 1;
  processor.chain.SetupInitialPosition();
  processor.ResetToInitial();
  EXPECT_EQ(RaisedError([&] { Move({1, 2, 3}, Tilted(10, 0)); }), 235);
  EXPECT_EQ(LastText(),
            "Can't initialise 4-axis calculation engine for reduced result kinematics for the current machine state "
            "as axes is locked.");
}

TEST_F(FourAxisTest, ReachableOnArcFindsWhereTheArcCutsTheCone) {
  mtkInternalCoordSet unused;
  V direction;
  // C about z with the tool tilted 30 degrees: the arc from z down to x
  // meets the cone a third of the way.
  ASSERT_EQ(engine.Init(V(0, 0, 1), Tilted(30, 0), 0.0), 1);
  EXPECT_NEAR(engine.ReachableOnArc(V(0, 0, 1), unused, V(1, 0, 0), 0.5, direction), 1.0 / 3.0, 1e-12);
  ExpectNear(direction, Tilted(30, 0), 1e-12);
  // An arc that stays inside the cone never meets it.
  EXPECT_EQ(engine.ReachableOnArc(V(0, 0, 1), unused, Tilted(20, 0), 0.5, direction), mxsProc4axis::kNotOnArc);

  // A tool square to an axis normal to the arc's plane sweeps that plane:
  // the preferred fraction and the chord's point.
  ASSERT_EQ(engine.Init(V(1, 0, 0), V(0, 0, 1), 0.0), 1);
  EXPECT_EQ(engine.ReachableOnArc(V(0, 0, 1), unused, V(0, 1, 0), 0.3, direction), 0.3);
  V chord(0, 0.3, 0.7);
  chord.Normalize();
  ExpectNear(direction, chord, 1e-12);
}

TEST_F(FourAxisTest, ReachableOnArcGivesTheAxisWhenTheToolRunsAlongIt) {
  LoadFile("table_table_ac.mtd");
  mtkInternalCoordSet coordinates;
  processor.chain.GetCoordinates(coordinates, mtkKinematicChain::kRotaryAxesOnly, 1);
  for (mtkJointCoord& record : coordinates.records)
    if (record.name == utlBstring(u"A")) record.Clear();  // C alone is left, along the vertical tool
  engine.RequestInit();
  V direction;
  EXPECT_EQ(engine.ReachableOnArc(V(0, 0, 1), coordinates, V(1, 0, 0), 0.5, direction), mxsProc4axis::kParallelToAxis);
  ExpectNear(direction, V(0, 0, 1), 1e-12);
}

TEST_F(FourAxisTest, TurningTheTableSplitsTheMoveByTheChordTolerance) {
  // The tool point stays 100 above the A axis while A turns by 10 degrees:
  // the machine's tip runs on a circle of radius h = 100, and a step of δ
  // between two positions leaves the chord h·(1 − cos δ/2) off the point.
  // The walk splits each half of the move (from the probe in the middle) into
  // steps of 1.9·φ, φ = acos(1 − T/h) being the half-step that meets the
  // tolerance T exactly, until the rest is at most 2·φ.
  constexpr double h = 100.0, turn = 10.0;
  const auto expectedPositions = [&](double tolerance) {
    const double phi = std::acos(1 - tolerance / h) * kDegrees;
    int steps = 1;
    while (turn / 2 - (steps - 1) * 1.9 * phi > 2 * phi) ++steps;
    return 2 * steps;  // both halves; the last position is the end of the move
  };
  const struct {
    double tolerance;
    std::size_t positions;
  } cases[] = {{0.001, 22}, {0.01, 8}, {1.0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tolerance);
    processor.Clear();
    LoadListing(qvtest::RotaryTableA(u"-360", u"360").c_str());
    matGlobalTolerances().SetLinear(c.tolerance);
    processor.linearizationNeeded = 1;
    ASSERT_EQ(Move({0, 0, h}, TableA(0)).size(), 1u);
    const auto positions = Move({0, 0, h}, TableA(turn));
    if (c.positions > 1) {
      EXPECT_EQ(static_cast<int>(c.positions), expectedPositions(c.tolerance));
    }
    ASSERT_EQ(positions.size(), c.positions);
    double previous = 0.0;
    for (const mtkPosition& position : positions) {
      EXPECT_GT(AxisA(position), previous);
      previous = AxisA(position);
      processor.chain.SetCoordinates(position.coords, mtkKinematicChain::kAllAxes);
      processor.chain.UpdateJointFrames();
      ExpectNear(processor.chain.GetToolTip(), V(0, 0, h), 1e-9);  // every position is exact
    }
    EXPECT_NEAR(previous, turn, 1e-9);
  }
}

}  // namespace
