// The arc start: which plane an arc lies in, which way it turns, and
// whether it is written as an arc, linearised by the engine or replaced by
// the input's points.
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/commands/corBlockStartArcInt.h"
#include "engine/processing/testing/ArcBlocks.h"

namespace {

using qvtest::ArcEngine;

// An engine whose option file enables arcs in every plane, radii 0.5 to 1000.
class ArcStartTest : public testing::Test {
 protected:
  ArcStartTest() {
    e.EnableArcs(0.5);
    Axis(0, 0, 1);
  }
  void Axis(double x, double y, double z) {
    e.Set(u"XA", x);
    e.Set(u"YA", y);
    e.Set(u"ZA", z);
  }
  // The arc start's state: MM, ArcState, PL, ArcClockwise.
  std::string State() {
    e.Run(u"CI");
    return e.Label(u"MM").ToUtf8() + " " + std::to_string(static_cast<int>(e.shared.ArcState)) + " " +
           e.Label(u"PL").ToUtf8() + " " + std::to_string(e.shared.ArcClockwise);
  }

  ArcEngine e;
};

TEST_F(ArcStartTest, ChoosesThePrincipalPlaneAndDirection) {
  EXPECT_EQ(State(), "CCW 2 XY 0");
  Axis(0, 0, -1);
  EXPECT_EQ(State(), "CW 2 XY 1");
  Axis(0, -1, 0);
  EXPECT_EQ(State(), "CW 2 XZ 1");
  Axis(1, 0, 0);
  EXPECT_EQ(State(), "CCW 2 YZ 0");
}

TEST_F(ArcStartTest, RadiusOutsideTheLimitsIsLinearised) {
  e.Set(u"RD", 1000 + 2e-12);
  EXPECT_EQ(State(), "LIN 3 XY 0");
  e.Set(u"RD", 1000 + 1e-13);
  EXPECT_EQ(State(), "CCW 2 XY 0");
  e.Set(u"RD", 0.4);
  e.shared.LinearizationSource = false;
  EXPECT_EQ(State(), "LIN 4 XY 0");
}

// Beyond the largest radius the engine linearises even where the option
// file takes the input's points: a CAM gives the end point alone, and one
// line to it would leave the arc. Below the smallest radius, and in a plane
// without arcs, the input's points stay.
TEST_F(ArcStartTest, RadiusBeyondTheLargestIsLinearisedByTheEngine) {
  e.shared.LinearizationSource = false;
  e.Set(u"RD", 1200);
  EXPECT_EQ(State(), "LIN 3 XY 0");
  // With a tilted tool the chords are those of the arc's own plane, each
  // through the transformer.
  e.Control().SetMachiningMode(3);
  EXPECT_EQ(State(), "LIN 5 XY 0");
  e.Control().SetMachiningMode(1);
  e.shared.LinearizeXY = true;
  EXPECT_EQ(State(), "LIN 4 XY 0");
}

TEST_F(ArcStartTest, ZeroRadiusIsNeverAnArc) {
  e.Set(u"RD", 0);
  e.shared.MinArcRadius = 0;
  EXPECT_EQ(State(), "LIN 3 XY 0");
  e.shared.LinearizationSource = false;
  Axis(1, 1, 1);  // no division by the radius: any axis passes the plane test
  EXPECT_EQ(State(), "LIN 4 XY 0");
}

// An arc in no principal plane is cut as chords in its own plane: a CAM
// may give its end point alone.
TEST_F(ArcStartTest, PlaneTestToleranceIsTheToleranceOverTheRadius) {
  e.Register(u"PL")->SetString(u"YZ");
  Axis(0.01, 0, 1);  // sine of the tilt 0.0099995 against 0.0001
  EXPECT_EQ(State(), "LIN 5 YZ 0");
  e.Set(u"OT", 0);  // 0.001 / RD = 0.0001
  Axis(0.00009, 0, 1);
  EXPECT_EQ(State(), "CCW 2 XY 0");
  Axis(0.00011, 0, 1);
  EXPECT_EQ(State(), "LIN 5 XY 0");
  // An option file without arcs that takes the input's points for all.
  e.shared.CircularEnabled = false;
  e.shared.LinearizationSource = false;
  EXPECT_EQ(State(), "LIN 4 XY 0");
  e.shared.LinearizationSource = true;
  EXPECT_EQ(State(), "LIN 5 XY 0");
}

TEST_F(ArcStartTest, ZeroAxisLiesInTheXYPlane) {
  Axis(0, 0, 0);
  EXPECT_EQ(State(), "CCW 2 XY 0");
}

TEST_F(ArcStartTest, DisabledPlanesAreLinearisedOrReplaced) {
  e.shared.LinearizeXY = true;
  Axis(0, 0, -1);
  EXPECT_EQ(State(), "LIN 3 XY 1");
  e.shared.LinearizationSource = false;
  EXPECT_EQ(State(), "LIN 4 XY 1");
  // No arcs at all and no engine linearisation: the direction stays.
  e.shared.CircularEnabled = false;
  Axis(0, 0, 1);
  EXPECT_EQ(State(), "LIN 4 XY 1");
}

TEST_F(ArcStartTest, TiltedToolAxisUsesTheMachinesAxes) {
  e.Control().SetMachiningMode(3);
  e.shared.LinearizationSource = true;
  Axis(0, 0, -1);
  EXPECT_EQ(State(), "CW 2 XY 1");
  Axis(0, 1, 0);
  EXPECT_EQ(State(), "CCW 2 XZ 0");
  // Disabled arcs are always the input's points here.
  e.shared.LinearizeXZ = true;
  EXPECT_EQ(State(), "LIN 4 XZ 0");
  // Along no machine axis: chords in the arc's own plane, a CAM may give
  // the end point alone.
  Axis(1, 1, 0);
  EXPECT_EQ(State(), "LIN 5 XZ 0");
}

TEST_F(ArcStartTest, TiltedWithRtcpAndABadRadiusReplacesTheArc) {
  e.Control().SetMachiningMode(3);
  e.Register(u"XP")->SetString(u"ON");
  e.Set(u"RD", 0.1);
  EXPECT_EQ(State(), "LIN 4 XY 0");
  // Past the largest radius: chords in the arc's own plane.
  e.Set(u"RD", 1200);
  EXPECT_EQ(State(), "LIN 5 XY 0");
}

TEST_F(ArcStartTest, MachineWithoutTheAxisCutsChordsInTheArcsPlane) {
  e.Control().SetMachiningMode(3);
  for (auto& joint : e.transformer->Chain().joints)
    if (joint->coordinate.name == u"Z") joint->coordinate.name = u"W";
  EXPECT_EQ(State(), "LIN 5 XY 0");
}

// The positions the transformer was sent, as (x, y).
std::vector<std::pair<double, double>> Targets(const qvtest::IdentityTrsLink& transformer) {
  std::vector<std::pair<double, double>> targets;
  for (const auto& call : transformer.Calls())
    if (std::string(call.method) == "SetPosition")
      targets.emplace_back(std::round(call.Arg(0) * 1000) / 1000, std::round(call.Arg(1) * 1000) / 1000);
  return targets;
}

TEST_F(ArcStartTest, TheCentreIsNoPositionTheArcsEndPlacesItFromPointsOfTheArc) {
  // A centre beyond the axes' travel must not stop an arc whose points are
  // all within it: only points the tool goes through are positioned, and the
  // centre takes the machine's shift of them (here a gauge point's offset).
  e.transformer->SetMachineOffset(matVector3D(5, -2, 1));
  e.Set(u"XB", 10);
  e.Set(u"YB", 0);
  e.Set(u"I", 0);
  e.Set(u"J", 0);
  e.Run(u"CI");
  EXPECT_EQ(Targets(*e.transformer), (std::vector<std::pair<double, double>>{{10, 0}}));
  e.Set(u"X", 0);
  e.Set(u"Y", 10);
  e.Run(u"EC");
  // A third and two thirds of the way round, then the end.
  EXPECT_EQ(Targets(*e.transformer), (std::vector<std::pair<double, double>>{{10, 0}, {8.66, 5}, {5, 8.66}, {0, 10}}));
  EXPECT_NEAR(e.Get(u"I"), 5, 1e-9);
  EXPECT_NEAR(e.Get(u"J"), -2, 1e-9);
  EXPECT_NEAR(e.Get(u"K"), 1, 1e-9);
}

}  // namespace
