// The 5-axis engine on the three machine types: tool vectors mapped to the
// rotary angles worked out by hand from each machine's geometry, the choice
// between the two solutions, the singular direction and the limits. Every
// move starts where the one before it ended.
#include <cmath>
#include <numbers>

#include "kinematics/mxsProc5axis.h"
#include "kinematics/testing/ProcessorFixture.h"

namespace {

using qvtest::ProcessorTest;
using V = matVector3D;
constexpr double kDegrees = 57.29577951308232;
constexpr double kRadians = 1.0 / kDegrees;

double Sin(double degrees) { return std::sin(degrees * kRadians); }
double Cos(double degrees) { return std::cos(degrees * kRadians); }

// The tool direction in the part's coordinates, by hand from each machine's
// build (first the tilting axis's angle, then C's, in degrees):
// table-table: A tilts the cradle about x and carries C about z.
V TableTable(double a, double c) { return {Sin(a) * Sin(c), Sin(a) * Cos(c), Cos(a)}; }
// head-head: C turns the head about z and carries B, tilting about y.
V HeadHead(double b, double c) { return {Sin(b) * Cos(c), Sin(b) * Sin(c), Cos(b)}; }
// table-head: C turns the table about z, A tilts the head about x.
V TableHead(double a, double c) { return {Sin(a) * Cos(c), -Sin(a) * Sin(c), Cos(a)}; }

struct MachineMove {
  const char* why;
  V aim;
  double tilt, c;  // expected, degrees
};

class FiveAxisTest : public ProcessorTest {
 protected:
  // The value of the named axis in the position, in degrees.
  static double Axis(const mtkPosition& position, const char16_t* name) {
    for (const mtkJointCoord& record : position.coords.records)
      if (record.name == utlBstring(name)) return record.value * kDegrees;
    ADD_FAILURE() << "no axis " << utlBstring(name).ToUtf8();
    return 0.0;
  }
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

TEST_F(FiveAxisTest, ADirectionBothSolutionsOfWhichLieBeyondALimitIsRefused) {
  LoadFile("head_head_bc.mtd");
  // B ±100 is beyond B's limits of ±90 either way.
  EXPECT_EQ(RaisedError([&] { Move({10, 20, 30}, HeadHead(100, 90)); }), 232);
  EXPECT_EQ(LastText(),
            "Rotary axis coordinate limit exceeded.  Coordinate: 'Machine B' Value = -100.000 Max = 90.000 "
            "Min = -90.000.");
}

}  // namespace
