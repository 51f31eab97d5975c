// The 5-axis engine on the three machine types: tool vectors mapped to the
// rotary angles worked out by hand from each machine's geometry, the choice
// between the two solutions, the singular direction and the limits. Every
// move starts where the one before it ended.
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/mxsProc5axis.h"
#include "kinematics/testing/ProcessorFixture.h"
#include "kinematics/testing/ToolDirections.h"

namespace {

using qvtest::HeadHead;
using qvtest::kDegrees;
using qvtest::kRadians;
using qvtest::ProcessorTest;
using qvtest::TableHead;
using qvtest::TableTable;
using qvtest::Tilted;
using V = matVector3D;

// C about z carrying A about x, the tool along z: (sin A sin C, −sin A cos C, cos A).
V HeadHeadLike(double a, double c) {
  using qvtest::CosDegrees, qvtest::SinDegrees;
  return {SinDegrees(a) * SinDegrees(c), -SinDegrees(a) * CosDegrees(c), CosDegrees(a)};
}

// The example machine's tolerances for a 12 mm tool of length 0: 0.01 mm,
// and the angle that moves the tool's edge by as much (0.095 degree).
void CutToleranceOfA12MmToolOfLength0() {
  matTolerances& tolerances = matGlobalTolerances();
  tolerances.SetLinear(0.01);
  tolerances.SetAngularFromReach(0.0, 6.0);
}

struct MachineMove {
  const char* why;
  V aim;
  double tilt, c;  // expected, degrees
};

class FiveAxisTest : public ProcessorTest {
 protected:
  mxsProc5axis& engine = processor.fiveAxisEngine;
  static double Axis(const mtkPosition& position, const char16_t* name) { return qvtest::AxisDegrees(position, name); }
  // Runs the moves in order on the loaded machine; each must end at its
  // angles with the tool where the aim asks.
  void RunMoves(const char16_t* tiltName, const std::vector<MachineMove>& moves) {
    for (const MachineMove& move : moves) {
      SCOPED_TRACE(move.why);
      std::vector<mtkPosition> positions;
      ASSERT_EQ(RaisedError([&] { positions = Move({10, 20, 30}, move.aim); }), 0) << LastText();
      ASSERT_FALSE(positions.empty()) << messages.LastMsgText().ToUtf8();
      const mtkPosition& end = positions.back();
      EXPECT_NEAR(Axis(end, tiltName), move.tilt, 1e-6);
      EXPECT_NEAR(Axis(end, u"C"), move.c, 1e-6);
      processor.chain.SetCoordinates(end.coords, mtkKinematicChain::kAllAxes);
      processor.chain.UpdateJointFrames();
      EXPECT_LT((processor.chain.GetToolVector() - move.aim).Length(), 1e-9);
      EXPECT_LT((processor.chain.GetToolTip() - V(10, 20, 30)).Length(), 1e-9);
    }
  }
};

TEST_F(FiveAxisTest, TableTableMachineTakesTheSolutionWithLessTravel) {
  LoadFile("table_table_ac.mtd");
  RunMoves(u"A", {
                     {"tilted towards +y: A 30 (C 0) travels less than A -30 with C 180", TableTable(30, 0), 30, 0},
                     {"tilted towards +x: C turns a quarter", TableTable(30, 90), 30, 90},
                     {"equal travel and margins: the more positive travel", TableTable(30, 0), 30, 0},
                     {"the same direction again: no axis moves", TableTable(30, 0), 30, 0},
                     {"an arbitrary direction", TableTable(47.5, -62.25), 47.5, -62.25},
                 });
}

TEST_F(FiveAxisTest, TableTableMachineKeepsCAtItsSingularDirection) {
  LoadFile("table_table_ac.mtd");
  RunMoves(u"A", {
                     {"tilted towards +x", TableTable(30, 90), 30, 90},
                     {"along z, the axis of C: A stands up and C stays", V(0, 0, 1), 0, 90},
                     {"tilted again towards +x: only A moves", TableTable(20, 90), 20, 90},
                 });
  const mtkPosition& connected = processor.LastConnected();
  EXPECT_EQ(connected.singular, 0);
}

// The cut's angular tolerance (here that of a 12 mm tool of length 0, 0.095
// degree, widened by the engine's parallel factor for A square to C) is no
// licence to write a near-vertical direction as the vertical: the tool is
// turned as asked, and stands vertical only where asked to.
TEST_F(FiveAxisTest, TableTableMachineFollowsADirectionNearTheVertical) {
  LoadFile("table_table_ac.mtd");
  CutToleranceOfA12MmToolOfLength0();
  RunMoves(u"A", {
                     {"tilted towards +x", TableTable(30, 90), 30, 90},
                     {"0.1 degree off the vertical: A 0.1, not the vertical", TableTable(0.1, 90), 0.1, 90},
                     {"0.0166 degree off it", TableTable(0.0166, 90), 0.0166, 90},
                     {"from there onto the vertical: A stands up", V(0, 0, 1), 0, 90},
                 });
}

TEST_F(FiveAxisTest, HeadHeadMachine) {
  LoadFile("head_head_bc.mtd");
  RunMoves(u"B", {
                     {"tilted towards +x: B 30 with C 0", HeadHead(30, 0), 30, 0},
                     {"tilted towards +y: C turns a quarter", HeadHead(30, 90), 30, 90},
                     {"tilted towards -x: C goes on turning", HeadHead(30, 180), 30, 180},
                     {"tilted less: only B moves", HeadHead(10, 180), 10, 180},
                 });
}

TEST_F(FiveAxisTest, TableHeadMachinePrefersTheSolutionWithinTheLimits) {
  LoadFile("table_head.mtd");
  RunMoves(u"A", {
                     {"tilted towards +x", TableHead(30, 0), 30, 0},
                     {"C a quarter", TableHead(30, 90), 30, 90},
                     {"C at 170", TableHead(30, 170), 30, 170},
                     {"along z: A stands up and C stays", V(0, 0, 1), 0, 170},
                     // C 200 (the same pose as A -30, C 20) travels less but
                     // lies beyond C's maximum of 180.
                     {"C would pass its maximum", TableHead(30, 200), -30, 20},
                 });
}

TEST_F(FiveAxisTest, ASolutionSwingingThroughTheVerticalThatTheMoveDoesNotPassIsNoRapidMove) {
  LoadFile("table_head.mtd");
  RunMoves(u"A", {{"", TableHead(30, 0), 30, 0}, {"", TableHead(30, 90), 30, 90}, {"", TableHead(30, 170), 30, 170}});
  // C 200 lies beyond C's maximum; A -30 with C 20 swings A through 0 while
  // the tool's own turn stays 30 degrees off the vertical.
  EXPECT_EQ(RaisedError([&] { Move({10, 20, 30}, TableHead(30, 200)); }), 232);
  EXPECT_EQ(LastText(),
            "Rotary axis coordinate limit exceeded.  Coordinate: 'Machine C' Value = 200.000 Max = 180.000 "
            "Min = -180.000.");
  // A feed move may take it, in one step.
  processor.SetRapid(0);
  processor.linearizationNeeded = 1;
  RunMoves(u"A", {{"feed", TableHead(30, 200), -30, 20}});
}

TEST_F(FiveAxisTest, AnotherMachineLoadedInItsPlaceIsRecordedAfresh) {
  LoadFile("table_table_ac.mtd");
  RunMoves(u"A", {{"table-table", TableTable(30, 90), 30, 90}});
  LoadFile("head_head_bc.mtd");
  RunMoves(u"B", {{"head-head", HeadHead(30, 90), 30, 90}});
}

TEST_F(FiveAxisTest, ADirectionBothSolutionsOfWhichLieBeyondALimitIsRefused) {
  LoadFile("head_head_bc.mtd");
  // B ±100 is beyond B's limits of ±90 either way.
  EXPECT_EQ(RaisedError([&] { Move({10, 20, 30}, HeadHead(100, 90)); }), 232);
  EXPECT_EQ(LastText(),
            "Rotary axis coordinate limit exceeded.  Coordinate: 'Machine B' Value = -100.000 Max = 90.000 "
            "Min = -90.000.");
}

// The frames a chain holds, bit for bit against a full update at the pose
// it stands in.
void ExpectFramesUpToDate(mtkKinematicChain& chain) {
  std::vector<mtkSpacePosition> worlds;
  for (const auto& joint : chain.joints) worlds.push_back(joint->world);
  const matFrame3D frame = chain.frame;
  chain.framesValid = 0;
  chain.UpdateJointFrames();
  for (std::size_t i = 0; i < worlds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(matIsIdentical(chain.joints[i]->world.point, worlds[i].point));
    EXPECT_TRUE(matIsIdentical(chain.joints[i]->world.vector, worlds[i].vector));
  }
  EXPECT_TRUE(matIsIdentical(chain.frame.rotation, frame.rotation));
  EXPECT_TRUE(matIsIdentical(chain.frame.translation, frame.translation));
}

TEST_F(FiveAxisTest, TheEngineReadsTheFramesOnlyToRecordTheMachine) {
  // The engine poses the chain at the start itself and reads the joints'
  // world axes only when it records the machine, so frames left from another
  // pose give the solution that frames brought up to date at the start give,
  // recorded afresh or not. On each machine the second axis turns with the
  // first, so a recording from the other pose's axes would differ.
  const struct {
    const char* file;
    V from, to, elsewhere;
  } cases[] = {
      {"table_table_ac.mtd", TableTable(30, 20), TableTable(35, 60), TableTable(50, -120)},
      {"head_head_bc.mtd", HeadHead(30, 20), HeadHead(35, 60), HeadHead(50, -120)},
      {"table_head.mtd", TableHead(30, 20), TableHead(35, 60), TableHead(50, 120)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.file);
    LoadFile(each.file);
    mtkKinematicChain& chain = processor.chain;
    ASSERT_EQ(RaisedError([&] { ASSERT_FALSE(Move({10, 20, 30}, each.elsewhere).empty()); }), 0) << LastText();
    const mtkInternalCoordSet elsewhere = processor.LastConnected().coords;
    ASSERT_EQ(RaisedError([&] { ASSERT_FALSE(Move({10, 20, 30}, each.from).empty()); }), 0) << LastText();
    const mtkPosition start = processor.LastConnected();
    mtkInternalCoordSet a;
    a.SelectType(start.coords, mtkJointRotary, 0);
    for (const bool record : {false, true}) {
      SCOPED_TRACE(record ? "recorded afresh" : "recorded before");
      mtkPosition solved[2];
      int results[2] = {0, 0};
      for (int stale = 0; stale < 2; ++stale) {
        chain.SetCoordinates(stale ? elsewhere : start.coords, mtkKinematicChain::kAllAxes);
        chain.UpdateJointFrames();
        if (record) engine.Reset();
        mtkPosition from = start;
        mtkInternalCoordSet c = a;
        solved[stale].coords = a;
        ASSERT_EQ(RaisedError([&] {
                    results[stale] = engine.Calculate(each.to, from, a, c, solved[stale], 0, &processor.rapid, 1);
                  }),
                  0)
            << LastText();
      }
      EXPECT_EQ(results[0], mxsSolved);
      EXPECT_EQ(results[1], results[0]);
      EXPECT_TRUE(matIsIdentical(solved[1].space.vector, solved[0].space.vector));
      EXPECT_EQ(solved[1].singular, solved[0].singular);
      for (int i = 0; i < mtkInternalCoordSet::kSize; ++i)
        EXPECT_TRUE(matIsIdentical(solved[1].coords[i].value, solved[0].coords[i].value)) << i;
    }
  }
}

TEST_F(FiveAxisTest, EveryMoveLeavesTheFramesUpToDateWhereverItStops) {
  // The start pose's frames are left to the engine and the linear solve; a
  // move that fails or raises on the way leaves them up to date at the start
  // pose, one that ends unsubdivided at its end, and the deviation test of a
  // subdivided one leaves the chain posed without them, so that what reads
  // the chain next walks the links.
  LoadFile("table_head.mtd");
  const struct {
    const char* why;
    V aim;
    bool linearized;
    int error;  // raised; -1 when the move fails without raising
  } moves[] = {
      {"a move", TableHead(30, 0), false, 0},
      {"subdivided", TableHead(30, 90), true, 0},
      {"onto the singular direction", V(0, 0, 1), true, 0},
      {"off it", TableHead(20, 170), true, 0},
      {"beyond C's maximum for a rapid move", TableHead(20, 200), false, 232},
      {"back within the limits", TableHead(10, 100), true, 0},
      {"anti-parallel with linearisation", TableHead(170, 280), true, -1},
      {"beyond every limit of A", TableHead(120, 170), false, 232},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.why);
    processor.linearizationNeeded = move.linearized ? 1 : 0;
    bool moved = false;
    const int error = RaisedError([&] { moved = !Move({10, 20, 30}, move.aim).empty(); });
    EXPECT_EQ(error == 0 && !moved ? -1 : error, move.error) << LastText();
    const bool walked = move.linearized && move.error == 0;
    ASSERT_EQ(processor.chain.framesValid, walked ? 0 : 1);
    if (!walked) ExpectFramesUpToDate(processor.chain);
  }
}

// The engine's geometry on the machine with C about z carrying A about x, the
// tool along z at zero.
class FiveAxisGeometryTest : public ProcessorTest {
 protected:
  FiveAxisGeometryTest() { EXPECT_EQ(engine.Init(V(0, 0, 1), V(1, 0, 0), V(0, 0, 1)), 1); }
  mxsProc5axis& engine = processor.fiveAxisEngine;
};

TEST_F(FiveAxisGeometryTest, RecordsTheSingularDirectionAlongTheFirstAxis) {
  EXPECT_EQ(engine.hasSingular, 1);
  ExpectNear(engine.singularDirection, V(0, 0, 1), 1e-12);
  EXPECT_DOUBLE_EQ(engine.period, std::numbers::pi);
  EXPECT_EQ(engine.singularAngle, 0.0);

  V along(0, 0, 1), against(0, 0, -1);
  double a2 = -1.0;
  EXPECT_EQ(engine.SnapToSingular(along, a2), 2);
  EXPECT_EQ(a2, 0.0);
  EXPECT_EQ(engine.SnapToSingular(against, a2), 2);
  EXPECT_DOUBLE_EQ(a2, std::numbers::pi);
  ExpectNear(against, V(0, 0, -1), 1e-12);
  V tilted = Tilted(1, 0);
  EXPECT_EQ(engine.SnapToSingular(tilted, a2), 0);

  // Snapped only where the rotary words could not tell the difference, not
  // as far as the cut's angular tolerance (0.135 degree here, a 12 mm tool
  // of length 0 with A square to C).
  CutToleranceOfA12MmToolOfLength0();
  V nearlyAlong = Tilted(0.1, 30);
  EXPECT_EQ(engine.SnapToSingular(nearlyAlong, a2), 0);
  ExpectNear(nearlyAlong, Tilted(0.1, 30), 0.0);
  V withinRounding = Tilted(1e-7 * kDegrees, 30);
  EXPECT_EQ(engine.SnapToSingular(withinRounding, a2), 2);
  ExpectNear(withinRounding, V(0, 0, 1), 0.0);
}

TEST_F(FiveAxisGeometryTest, AnAimHasTwoSolutionsHalfATurnApart) {
  double a11, a21, a12, a22;
  V v = HeadHeadLike(30, 90), w;
  ASSERT_EQ(engine.SolveRegularPosition(v, w, a11, a21, a12, a22), 1);
  EXPECT_NEAR(std::fabs(a21) * kDegrees, 30, 1e-9);
  EXPECT_NEAR(a22, -a21, 1e-12);
  EXPECT_NEAR(std::fabs(std::remainder(a11 - a12, 2 * std::numbers::pi)) * kDegrees, 180, 1e-9);
  for (const auto& [first, second] : {std::pair{a11, a21}, std::pair{a12, a22}})
    ExpectNear(engine.ToolDirection(first, second), HeadHeadLike(30, 90), 1e-12);
  ExpectNear(v, HeadHeadLike(30, 90), 1e-12);
  ExpectNear(w, HeadHeadLike(30, 90), 1e-12);
}

TEST_F(FiveAxisGeometryTest, CheckSingularCrossingFollowsTheRequirement) {
  const struct {
    double from, to;
    int requirement, accepted;
  } cases[] = {
      {0.5, 3.5, +1, 0}, {0.5, 3.5, -1, 1}, {0.5, 3.5, 0, 1},  // across π
      {0.5, 2.0, +1, 1}, {0.5, 2.0, -1, 0}, {0.5, 2.0, 0, 1},  // no singular value between
      {0.0, 2.0, +1, 0}, {0.0, 2.0, -1, 1},                    // starting on one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " requirement " << c.requirement);
    EXPECT_EQ(engine.CheckSingularCrossing(c.from, c.to, &c.requirement), c.accepted);
  }
}

// The angles behind IsSingularAt are remembered by value: an answer must
// follow the recording it is asked under, however it came to change.
TEST_F(FiveAxisGeometryTest, IsSingularAtAnswersForTheRecordingAsItIsNow) {
  EXPECT_EQ(engine.IsSingularAt(0.0), 1);  // the tool along z, on S
  EXPECT_EQ(engine.IsSingularAt(0.5), 0);
  EXPECT_EQ(engine.IsSingularAt(std::numbers::pi), 1);

  // Recorded afresh: S is along x, and the tool at 0 is not on it.
  engine.Reset();
  ASSERT_EQ(engine.Init(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)), 1);
  ExpectNear(engine.singularDirection, V(1, 0, 0), 1e-12);
  EXPECT_EQ(engine.IsSingularAt(0.0), 0);
  EXPECT_EQ(engine.IsSingularAt(std::numbers::pi / 2), 1);

  // A member changed in place counts as well.
  engine.singularDirection = V(0, 0, 1);
  EXPECT_EQ(engine.IsSingularAt(0.0), 1);
  engine.hasSingular = 0;
  EXPECT_EQ(engine.IsSingularAt(0.0), 0);
  engine.hasSingular = 1;

  // On S means on it within what the rotary words can tell apart, whatever
  // the cut's tolerance: 1e-4 off S (0.006 degree) is off it even under a
  // tolerance of 2e-4, 1e-7 off is on it under one of 5e-8.
  matTolerances& tolerances = matGlobalTolerances();
  const struct {
    double offS, tolerance;
    int onS;
  } cases[] = {{1e-4, 2e-4, 0}, {1e-4, 5e-5, 0}, {1e-7, 2e-4, 1}, {1e-7, 5e-8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offS << " off S, tolerance " << c.tolerance);
    tolerances.angular = c.tolerance;
    tolerances.parallelFactor = 1.0;
    EXPECT_EQ(engine.IsSingularAt(c.offS), c.onS);
  }
}

TEST_F(FiveAxisGeometryTest, TheFirstAxisAtTheSingularityStandsSquareToTheDirection) {
  mtkJointCoord c;
  const auto firstAxisFor = [&](double current, double minimum, double maximum) {
    c.Define(u"C", mtkJointRotary, current * kRadians, minimum * kRadians, maximum * kRadians, 0);
    return engine.FirstAxisAtSingularity(V(0, qvtest::SinDegrees(30), qvtest::CosDegrees(30)), c) *
           kDegrees;  // tilted in the y-z plane
  };
  EXPECT_NEAR(firstAxisFor(10, -360, 360), 0, 1e-9);
  EXPECT_NEAR(firstAxisFor(150, -360, 360), 180, 1e-9);
  EXPECT_NEAR(std::fabs(firstAxisFor(-170, -360, 360)), 180, 1e-9);
  EXPECT_NEAR(firstAxisFor(150, -90, 90), 0, 1e-9);  // the half-turn lies beyond the limits
}

TEST_F(FiveAxisGeometryTest, ParallelAxesOrASecondAxisAlongTheToolCannotBeRecorded) {
  engine.Reset();
  EXPECT_EQ(engine.Init(V(0, 0, 1), V(0, 0, 1), V(1, 0, 0)), 0);
  EXPECT_EQ(engine.Init(V(0, 0, 1), V(1, 0, 0), V(1, 0, 0)), 0);
  EXPECT_EQ(engine.Init(V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)), 0);
  EXPECT_EQ(engine.needsInit, 1);
}

TEST_F(FiveAxisGeometryTest, AStoredRecordingIsReusedOnlyAfterASuccessfulOne) {
  // One matching vector keeps the stored recording.
  EXPECT_EQ(engine.Init(V(0, 0, 1), V(0, 1, 0), V(1, 0, 0)), 1);
  ExpectNear(engine.secondAxis, V(1, 0, 0), 1e-12);

  // A failed recording leaves nothing to reuse: the next one with the same
  // first axis is made afresh.
  engine.Reset();
  EXPECT_EQ(engine.Init(V(1, 0, 0), V(1, 0, 0), V(0, 0, 1)), 0);
  EXPECT_EQ(engine.Init(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)), 1);
  ExpectNear(engine.secondAxis, V(0, 1, 0), 1e-12);
  EXPECT_EQ(engine.hasSingular, 1);
  ExpectNear(engine.singularDirection, V(1, 0, 0), 1e-12);
  EXPECT_EQ(engine.needsInit, 0);
}

// The engine keeps the turns of its recording and of its latest angles.
// Whatever it solved before, and however its recording came about, its
// answers must be those of the plain formulas on the recording as it now
// stands, bit for bit.
TEST(FiveAxisRememberedTurns, AnswersFollowTheRecordingAsItNowStands) {
  struct Machine {
    const char* why;
    V first, second, tool;
  };
  const Machine machines[] = {
      {"C about z carrying A about x", {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
      {"B about y carrying C about z, tool along x", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"a tilted first axis, unnormalised", {0, 0.6, 0.8}, {2, 0, 0}, {0, 0, 3}},
      {"a nutating head", {0, 0, 1}, {0, 0.7071067811865476, 0.7071067811865476}, {0, 0, 1}},
  };
  const V aims[] = {{0.3420201433256687, 0.0, 0.9396926207859084},
                    {0.1, -0.2, 0.9746794344808963},
                    {-0.5, 0.5, 0.7071067811865476},
                    {0.0, 0.6, 0.8}};
  const double angles[][2] = {{0.0, 0.5}, {0.25, -1.0}, {-0.0, 2.0}, {3.0, 0.0}};

  mxsProc5axis reused(nullptr, nullptr);
  for (const Machine& machine : machines) {
    SCOPED_TRACE(machine.why);
    mxsProc5axis fresh(nullptr, nullptr);
    reused.Reset();
    ASSERT_EQ(reused.Init(machine.first, machine.second, machine.tool), 1);
    ASSERT_EQ(fresh.Init(machine.first, machine.second, machine.tool), 1);
    // The engine's answer, or −1 where it raises an error.
    const auto solve = [](mxsProc5axis& engine, V& v, V& w, double(&a)[4]) {
      try {
        return engine.SolveRegularPosition(v, w, a[0], a[1], a[2], a[3]);
      } catch (const utlReportedError&) {
        return -1;
      }
    };
    int solved = 0;
    for (const V& aim : aims) {
      V v1 = aim, w1 = aim, v2 = aim, w2 = aim;
      double r[4] = {}, f[4] = {};
      const int result = solve(reused, v1, w1, r);
      ASSERT_EQ(result, solve(fresh, v2, w2, f));
      solved += result == 1;
      EXPECT_TRUE(matIsIdentical(v1, v2) && matIsIdentical(w1, w2));
      for (int k = 0; k < 4; ++k) EXPECT_TRUE(matIsIdentical(r[k], f[k])) << k;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(reused.IsSingularAt(r[k]), fresh.IsSingularAt(r[k])) << k;
    }
    EXPECT_GE(solved, 2);
    for (const auto& a : angles) {
      const V plain = reused.tool.RotateAroundAxis(reused.secondAxis, a[1]).RotateAroundAxis(reused.firstAxis, a[0]);
      EXPECT_TRUE(matIsIdentical(reused.ToolDirection(a[0], a[1]), plain));
    }
  }

  // Members changed in place after the turns were made.
  reused.secondAxis = V(0, 1, 0);
  reused.tool = V(1, 0, 0);
  reused.firstAxis = V(0.6, 0, 0.8);
  for (const auto& a : angles) {
    const V plain = reused.tool.RotateAroundAxis(reused.secondAxis, a[1]).RotateAroundAxis(reused.firstAxis, a[0]);
    EXPECT_TRUE(matIsIdentical(reused.ToolDirection(a[0], a[1]), plain));
  }
}

TEST(FiveAxisSolutionStatus, AValueBeyondItsLimitIsNeverAccepted) {
  mtkJointCoord narrow, wide;
  narrow.Define(u"C", mtkJointRotary, 0.0, -90 * kRadians, 90 * kRadians, 0);
  wide.Define(u"A", mtkJointRotary, 0.0, -10 * kRadians, 355 * kRadians, 0);
  const struct {
    const char* why;
    double first, second;  // degrees
    bool rapid;
    int status;
  } cases[] = {
      {"both within", 40, 20, true, mxsSolved},
      {"second fits one turn away on a feed move", 40, -20, false, mxsSolvedUnlinearized},
      {"second one turn away on a rapid move", 40, -20, true, mxsBeyondLimits},
      {"first beyond, no turn helps; second one turn away", 150, -20, false, mxsBeyondLimits},
      {"first beyond; second within", 150, 20, false, mxsBeyondLimits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    double first = c.first * kRadians, second = c.second * kRadians;
    EXPECT_EQ(mxsProc5axis::SolutionStatus(first, second, narrow, wide, c.rapid, false), c.status);
  }
}

}  // namespace
