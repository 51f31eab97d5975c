// Retract and reconfigure: a rotary axis that reaches its limit in the
// middle of a move stops there, the tool withdraws, the machine turns into
// another configuration and comes back; the whole-turn shortcut, the limit
// detection and the failures.
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include "kinematics/testing/ProcessorFixture.h"
#include "kinematics/testing/ToolDirections.h"

namespace {

using qvtest::ProcessorTest;
using V = matVector3D;
using qvtest::kDegrees;
using qvtest::kRadians;
using qvtest::TableA;
using qvtest::TableHead;

constexpr double kWithdrawal = 10.0;
constexpr double kPlungeCoefficient = 0.5;
constexpr double kRetractRate = 500.0;
constexpr double kPlungeRate = 200.0;
const V kPoint(10, 20, 30);

class RetractAndReconfigureTest : public ProcessorTest {
 protected:
  RetractAndReconfigureTest() {
    processor.reader.configuration.feedrateMode = 1;  // the base feed as it is
    processor.reader.configuration.feedrateLimits = {0.0, 1000.0};
    processor.defaultFeedrate = 100.0;
  }
  void Enable(int withoutRetract, int minimisation = 0, int rotations = 1) {
    processor.retractReconfigure.Configure(1, withoutRetract, minimisation, rotations, kWithdrawal, kPlungeCoefficient,
                                           kRetractRate, kPlungeRate);
  }
  static int IndexOf(const mtkInternalCoordSet& set, const char16_t* name) { return qvtest::AxisIndex(set, name); }
  static double Axis(const mtkPosition& position, const char16_t* name) { return qvtest::AxisDegrees(position, name); }
  // Moves through the aims; each must succeed.
  std::vector<mtkPosition> MoveThrough(const std::vector<V>& aims) {
    std::vector<mtkPosition> positions;
    for (const V& aim : aims) {
      const int raised = RaisedError([&] { positions = Move(kPoint, aim); });
      EXPECT_EQ(raised, 0) << LastText();
      EXPECT_FALSE(positions.empty()) << LastText();
    }
    return positions;
  }
  struct RoleAngles {
    const char* role;
    double a, c;  // degrees
  };
  // The positions of a procedure on an A-C machine: their angles, and the
  // machine posed at each puts the tool where the position says.
  template <std::size_t N>
  void ExpectProcedure(const std::vector<mtkPosition>& positions, const RoleAngles (&expected)[N]) {
    ASSERT_EQ(positions.size(), N);
    for (std::size_t i = 0; i < N; ++i) {
      SCOPED_TRACE(expected[i].role);
      EXPECT_NEAR(Axis(positions[i], u"A"), expected[i].a, 1e-9);
      EXPECT_NEAR(Axis(positions[i], u"C"), expected[i].c, 1e-9);
      const mtkSpacePosition pose = Pose(positions[i]);
      ExpectNear(pose.point, positions[i].space.point, 1e-9);
      ExpectNear(pose.vector, positions[i].space.vector, 1e-9);
    }
  }
  // The machine posed at the position: where its tool stands.
  mtkSpacePosition Pose(const mtkPosition& position) {
    processor.chain.SetCoordinates(position.coords, mtkKinematicChain::kAllAxes);
    processor.chain.UpdateJointFrames();
    mtkSpacePosition pose;
    processor.chain.GetToolPosition(pose);
    return pose;
  }
};

TEST_F(RetractAndReconfigureTest, AnAxisPassingItsLimitTurnsBackAWholeTurnBetweenRetractAndPlunge) {
  LoadListing(qvtest::RotaryTableA(u"-360", u"360").c_str());
  Enable(0);
  MoveThrough({TableA(90), TableA(180), TableA(270), TableA(350)});
  // 370 lies beyond the maximum; the range of two turns lets the axis come
  // back by one whole turn (to 0) at the limit.
  const auto positions = MoveThrough({TableA(10)});
  const struct {
    const char* role;
    double a;
    V point;  // the tool point in the part
    double feed;
  } expected[] = {
      {"limit", 360, kPoint, 100.0},
      {"retract", 360, kPoint + kWithdrawal * TableA(0), kRetractRate},
      {"transfer", 0, kPoint + kWithdrawal * TableA(0), kRetractRate},
      {"approach", 0, kPoint + kWithdrawal * kPlungeCoefficient * TableA(0), kRetractRate},
      {"return", 0, kPoint, kPlungeRate},
      {"aim", 10, kPoint, 100.0},
  };
  ASSERT_EQ(positions.size(), std::size(expected));
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(expected[i].role);
    EXPECT_NEAR(Axis(positions[i], u"A"), expected[i].a, 1e-9);
    ExpectNear(Pose(positions[i]).point, expected[i].point, 1e-9);
    ExpectNear(positions[i].space.point, expected[i].point, 1e-9);
    EXPECT_DOUBLE_EQ(positions[i].feedRate, expected[i].feed);
  }
  EXPECT_EQ(processor.retractReconfigure.state, mxsRetrReconfProcessor::kIdle);

  // The next move goes on from the new configuration.
  const auto next = MoveThrough({TableA(20)});
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NEAR(Axis(next[0], u"A"), 20, 1e-9);
}

TEST_F(RetractAndReconfigureTest, WithoutRetractTheAxisTurnsInPlace) {
  LoadListing(qvtest::RotaryTableA(u"-360", u"360").c_str());
  Enable(1);
  MoveThrough({TableA(90), TableA(180), TableA(270), TableA(350)});
  const auto positions = MoveThrough({TableA(10)});
  ASSERT_EQ(positions.size(), 3u);
  const double angles[] = {360, 0, 10};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(Axis(positions[i], u"A"), angles[i], 1e-9) << i;
    ExpectNear(positions[i].space.point, kPoint, 1e-9);
  }
}

TEST_F(RetractAndReconfigureTest, ARangeTooNarrowForAWholeTurnCannotReconfigureWithoutRetract) {
  LoadListing(qvtest::RotaryTableA(u"-100", u"100").c_str());
  Enable(1);
  MoveThrough({TableA(90)});
  EXPECT_EQ(RaisedError([&] { Move(kPoint, TableA(110)); }), 237);
  EXPECT_EQ(LastText(),
            "Can't  reset axis limit A=110.000 degrees during reconfiguration without a retract procedure as the "
            "interval between the limits is too narrow.");
  // A failed move leaves the machine where it stood, and the procedure idle.
  EXPECT_NEAR(Axis(processor.LastConnected(), u"A"), 90, 1e-9);
  EXPECT_EQ(processor.retractReconfigure.state, mxsRetrReconfProcessor::kIdle);

  // With a retract, one axis has no other configuration to turn into: the
  // aim lies beyond the limit a second time in the same move.
  Enable(0);
  EXPECT_EQ(RaisedError([&] { Move(kPoint, TableA(110)); }), 236);
  // The message names the move and the axis and limit at fault.
  EXPECT_EQ(LastText(),
            "Rotary axis coordinate limit exceeded. Move to X = 10.000; Y = 20.000; Z = 30.000, tool vector "
            "X =  0.000; Y =  0.940; Z = -0.342: 'Machine A' passes its maximum 100.000 degrees, and no retract and "
            "reconfigure of the machine goes round it.");
}

TEST_F(RetractAndReconfigureTest, FiveAxisMachineStopsWhereCReachesItsLimitAndGoesOnAfterAWholeTurn) {
  LoadFile("table_head.mtd");
  Enable(0);
  MoveThrough({TableHead(30, 0), TableHead(30, 90), TableHead(30, 170)});
  // C 200 passes C's maximum of 180 (the other solution, A -30 with C 20,
  // swings the head through the vertical, which a rapid move may not).
  const auto positions = MoveThrough({TableHead(30, 200)});
  ASSERT_EQ(positions.size(), 6u);

  // At the limit C stands at 180 and A tilts the tool in the plane y = 0 to
  // where that plane cuts the great circle of the move.
  const V from = TableHead(30, 170), to = TableHead(30, 200);
  V inPlane = from.Cross(to).Cross(V(0, 1, 0));
  inPlane.Normalize();
  if (inPlane.x > 0) inPlane = inPlane * -1.0;
  const double aAtLimit = inPlane.AngleTo(V(0, 0, 1)) * kDegrees;
  const RoleAngles expected[] = {
      {"limit", aAtLimit, 180},     {"retract", aAtLimit, 180}, {"transfer", aAtLimit, -180},
      {"approach", aAtLimit, -180}, {"return", aAtLimit, -180}, {"aim", 30, -160},
  };
  ExpectProcedure(positions, expected);
  ExpectNear(positions[0].space.vector, TableHead(aAtLimit, 180), 1e-9);
  ExpectNear(positions[2].space.point, positions[1].space.point, 1e-9);  // whole turns keep the pose
  ExpectNear(positions[4].space.point, positions[0].space.point, 1e-9);
  ExpectNear(positions[5].space.vector, to, 1e-9);
}

TEST_F(RetractAndReconfigureTest, ARangeShortOfTwoTurnsIsLeftForTheOtherSolutionOfTheMachine) {
  // The table-table machine with C limited to [-100, 250] degrees: no whole
  // turn fits in half the range, so passing 250 takes the other solution,
  // A tilted the other way with C half a turn back.
  std::ifstream file(qvtest::DefinitionPath("table_table_ac.mtd"));
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string limits = "ADDRESS=\"C\" MIN=\"-360\" MAX=\"360\"";
  ASSERT_NE(text.find(limits), std::string::npos);
  text.replace(text.find(limits), limits.size(), "ADDRESS=\"C\" MIN=\"-100\" MAX=\"250\"");
  LoadListing(utlBstring::FromUtf8(text).c_str());
  Enable(0);
  MoveThrough({qvtest::TableTable(30, 0), qvtest::TableTable(30, 90), qvtest::TableTable(30, 180),
               qvtest::TableTable(30, 240)});
  const auto positions = MoveThrough({qvtest::TableTable(30, 270)});
  ASSERT_EQ(positions.size(), 6u);

  // Where the move's great circle meets the plane in which A tilts the tool
  // with C at 250.
  const V from = qvtest::TableTable(30, 240), to = qvtest::TableTable(30, 270);
  const V sideways(qvtest::SinDegrees(250), qvtest::CosDegrees(250), 0);
  V direction = from.Cross(to).Cross(sideways.Cross(V(0, 0, 1)));
  direction.Normalize();
  if (direction.Dot(sideways) < 0) direction = direction * -1.0;
  const double aAtLimit = direction.AngleTo(V(0, 0, 1)) * kDegrees;
  const RoleAngles expected[] = {
      {"limit", aAtLimit, 250},    {"retract", aAtLimit, 250}, {"transfer", -aAtLimit, 70},
      {"approach", -aAtLimit, 70}, {"return", -aAtLimit, 70},  {"aim", -30, 90},
  };
  ExpectProcedure(positions, expected);
  // Retract and transfer stand the withdrawal above the limit position along
  // the tool, the approach a tenth of it above the point of return.
  ExpectNear(positions[1].space.point, positions[0].space.point + kWithdrawal * positions[0].space.vector, 1e-9);
  ExpectNear(positions[2].space.point, positions[1].space.point, 1e-9);
  ExpectNear(positions[3].space.point,
             positions[4].space.point + kWithdrawal * kPlungeCoefficient * positions[4].space.vector, 1e-9);
  ExpectNear(positions[4].space.point, positions[0].space.point, 1e-9);
}

TEST_F(RetractAndReconfigureTest, TheWholeTurnShortcutTurnsTowardsTheInsideOfTheLimits) {
  LoadListing(qvtest::RotaryTableA(u"-360", u"360").c_str());
  mxsRetrReconfProcessor& rr = processor.retractReconfigure;
  const struct {
    double minimum, maximum;  // degrees
    int above, rotations, minimisation;
    int result;
    double turnedBy;  // degrees
  } cases[] = {
      {-360, 360, 1, 1, 0, mxsRetrReconfProcessor::kTurnedByWholeTurns, -360},
      {-360, 360, 0, 1, 0, mxsRetrReconfProcessor::kTurnedByWholeTurns, 360},
      {-180, 180, 1, 1, 0, mxsRetrReconfProcessor::kTurnedByWholeTurns, -360},    // half a range of exactly one turn
      {-100, 250, 1, 1, 0, mxsRetrReconfProcessor::kSolveNewConfiguration, 0},    // less than a turn
      {-1080, 1080, 1, 1, 0, mxsRetrReconfProcessor::kTurnedByWholeTurns, -360},  // three would fit; one allowed
      {-1080, 1080, 0, 2, 0, mxsRetrReconfProcessor::kTurnedByWholeTurns, 720},
      {-360, 360, 1, 1, 1, mxsRetrReconfProcessor::kSolveNewConfiguration, 0},  // minimisation: never the shortcut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maximum);
    rr.ResetPositions();
    rr.Configure(1, 0, c.minimisation, c.rotations, 1.0, 0.1, 0.0, 0.0);
    processor.chain.GetCoordinates(rr.At(mxsRetrReconfProcessor::kRetract).coords, mtkKinematicChain::kAllAxes, 1);
    const int a = IndexOf(rr.At(mxsRetrReconfProcessor::kRetract).coords, u"A");
    mtkJointCoord& retracted = rr.At(mxsRetrReconfProcessor::kRetract).coords[a];
    retracted.SetValue(40 * kRadians);
    mtkJointCoord& beyond = rr.At(mxsRetrReconfProcessor::kBeyond).coords[a];
    beyond.Define(u"A", mtkJointRotary, 0.0, c.minimum * kRadians, c.maximum * kRadians, 0);
    rr.limitIndex = a;
    rr.above = c.above;
    ASSERT_EQ(rr.ResetAxisLimit(), c.result);
    if (c.result != mxsRetrReconfProcessor::kTurnedByWholeTurns) continue;
    const mtkPosition& transfer = rr.At(mxsRetrReconfProcessor::kTransfer);
    EXPECT_NEAR(transfer.coords[a].value * kDegrees, 40 + c.turnedBy, 1e-9);
    EXPECT_EQ(transfer.computed, 1);
  }
}

TEST_F(RetractAndReconfigureTest, SolveNeedsASolutionBeyondALimitAndARotation) {
  LoadListing(qvtest::RotaryTableA(u"-360", u"360").c_str());
  Enable(0);
  mxsRetrReconfProcessor& rr = processor.retractReconfigure;
  mtkPosition start, out;
  processor.chain.GetCoordinates(start.coords, mtkKinematicChain::kAllAxes, 1);
  const int a = IndexOf(start.coords, u"A");
  out.coords = start.coords;
  start.space.vector = TableA(350);
  out.space.vector = TableA(10);
  start.coords[a].SetValue(350 * kRadians);

  // Within the limits there is no limit to stop at.
  out.coords[a].SetValue(300 * kRadians);
  EXPECT_EQ(rr.Solve(start, out), 0);
  EXPECT_EQ(rr.state, mxsRetrReconfProcessor::kIdle);
  EXPECT_EQ(rr.limitIndex, -1);

  // Beyond the limit without any rotation (the start already beyond it).
  start.coords[a].SetValue(370 * kRadians);
  out.coords[a].SetValue(370 * kRadians);
  EXPECT_EQ(rr.Solve(start, out), 0);
  EXPECT_EQ(rr.state, mxsRetrReconfProcessor::kIdle);

  // A real crossing: half-way from 350 to 370.
  start.coords[a].SetValue(350 * kRadians);
  EXPECT_EQ(rr.Solve(start, out), 1);
  EXPECT_EQ(rr.state, mxsRetrReconfProcessor::kPrepared);
  EXPECT_DOUBLE_EQ(rr.At(mxsRetrReconfProcessor::kLimit).space.feed, 0.5);
  EXPECT_NEAR(rr.limitValue * kDegrees, 360, 1e-9);
  EXPECT_EQ(rr.above, 1);
  // A second limit in the same move: the coordinate beyond its limit now.
  out.coords[a].SetValue(-370 * kRadians);
  EXPECT_EQ(RaisedError([&] { rr.Solve(start, out); }), 236);
  EXPECT_NE(LastText().find("'Machine A' passes its minimum -360.000 degrees, and no retract"), std::string::npos)
      << LastText();
}

}  // namespace
