// A move takes the slides and the joints behind the axis entries from a
// plan found once per machine, the factors of the slides' solve from the
// last move whose slides had the same world directions, and the tool tip
// it starts from from the move before while the frames stayed. Here a
// processor that keeps both runs the same steps as one that finds
// everything afresh on every move: tool changes, a changed slide, another
// machine, output points, limits, turning rotary axes. Both must hand out
// the same bits and report the same errors.
#include <cmath>
#include <functional>

#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/testing/ProcessorFixture.h"

namespace {

using qvtest::ProcessorTest;
using qvtest::RecordingMessages;
using V = matVector3D;

// Every field of two positions, bit for bit where they are numbers.
void ExpectSamePosition(const mtkPosition& a, const mtkPosition& b) {
  EXPECT_EQ(a.axes.names, b.axes.names);
  EXPECT_EQ(std::vector<double>(a.axes.values.begin(), a.axes.values.end()),
            std::vector<double>(b.axes.values.begin(), b.axes.values.end()));
  for (const auto& [x, y] : {std::pair{a.space.point, b.space.point}, std::pair{a.space.vector, b.space.vector},
                             std::pair{a.outputPoint, b.outputPoint}})
    EXPECT_TRUE(matIsIdentical(x, y)) << testing::PrintToString(x) << " vs " << testing::PrintToString(y);
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    const mtkJointCoord &r = a.coords[i], &s = b.coords[i];
    EXPECT_EQ(r.name, s.name);
    EXPECT_TRUE(matIsIdentical(r.value, s.value) && matIsIdentical(r.initial, s.initial));
    EXPECT_EQ(r.type, s.type);
    EXPECT_EQ(r.limitState, s.limitState);
  }
  EXPECT_TRUE(matIsIdentical(a.feedRate, b.feedRate));
  EXPECT_EQ(a.computed, b.computed);
}

// Slides at odd angles: the solver's full elimination, not a read-off.
const char16_t* const kLeaningSlidesMachine =
    uR"(<machine>
  <table_attach_point PART="table" X="0" Y="0" Z="0"/>
  <head_attach_point PART="head" X="0" Y="0" Z="100" I="0" J="0" K="1"/>
  <machine_part NAME="table"/>
  <machine_part><axis><control_info ADDRESS="X" MIN="-900" MAX="900"/><simple_linear I="0.8" J="0.6" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Y" MIN="-900" MAX="900"/><simple_linear I="-0.6" J="0.8" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Z" MIN="-50" MAX="900"/><simple_linear I="0.1" J="0.2" K="1"/></axis>
  <machine_part NAME="head"/></machine_part></machine_part></machine_part>
</machine>)";

// Three slides under a horizontal spindle: the tool lies along x.
const char16_t* const kHorizontalSpindleMachine =
    uR"(<machine>
  <table_attach_point PART="table" X="0" Y="0" Z="0"/>
  <head_attach_point PART="head" X="100" Y="0" Z="0" I="1" J="0" K="0"/>
  <machine_part NAME="table"/>
  <machine_part><axis><control_info ADDRESS="X" MIN="-900" MAX="900"/><simple_linear I="1" J="0" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Y" MIN="-900" MAX="900"/><simple_linear I="0" J="1" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Z" MIN="-900" MAX="900"/><simple_linear I="0" J="0" K="1"/></axis>
  <machine_part NAME="head"/></machine_part></machine_part></machine_part>
</machine>)";

class MachinePlanTest : public ProcessorTest {
 protected:
  MachinePlanTest() {
    fresh.reuseMachinePlan = false;
    freshMessages.SetLocale(locale.Get(), 1);
    freshMessages.SetMessageCategory(utlInfoOutput::kMultiaxisError);
  }

  // `step` done on both processors; then what each hands out, or the error
  // each raised, compared.
  void Both(const std::function<void(mxsProcessor&)>& step) {
    const auto run = [&](mxsProcessor& p, RecordingMessages& output, std::vector<mtkPosition>& positions) {
      output.Clear();
      try {
        step(p);
      } catch (const utlReportedError&) {
        return (-output.GetStoredCode()) & 0x3FF;
      }
      while (const mtkPosition* next = p.NextLinearizedPosition()) positions.push_back(*next);
      return 0;
    };
    std::vector<mtkPosition> kept, found;
    const int keptError = run(processor, messages, kept);
    const int foundError = run(fresh, freshMessages, found);
    EXPECT_EQ(keptError, foundError);
    EXPECT_EQ(messages.LastMsgText(), freshMessages.LastMsgText());
    ASSERT_EQ(kept.size(), found.size());
    for (std::size_t i = 0; i < kept.size(); ++i) ExpectSamePosition(kept[i], found[i]);
    EXPECT_TRUE(matIsIdentical(processor.chain.GetToolTip(), fresh.chain.GetToolTip()));
    ExpectSamePosition(processor.LastConnected(), fresh.LastConnected());
  }
  void LoadBoth(const char16_t* listing) {
    LoadListing(listing);
    utlBstring info;
    fresh.LoadKinematics(listing, mtkKinematicsReader::kFromListing, qvtest::kStagedRoot, &info);
  }
  void MoveBoth(const V& point, const V& vector = {0, 0, 1}) {
    Both([&](mxsProcessor& p) {
      mtkSpacePosition aim(point, vector, vector, -1.0);
      if (!p.SetAimPosition(aim)) throw utlReportedError();
    });
  }
  // What the transformer does for a new tool length.
  void ToolBoth(double length) {
    Both([&](mxsProcessor& p) {
      p.chain.SetAxisValue(u"GAUGE_FACE", -length);
      p.chain.SetupInitialPosition();
      p.ResetToInitial();
      p.RecomputeConnected();
    });
  }
  // A run of cuts that moves every slide, some that move none, and some
  // that move one slide along and another by a hair either side of the
  // distance a slide takes to move.
  void CutBoth(double scale) {
    const V points[] = {{10, 20, 30},
                        {10.5, 20, 30},
                        {10.5, 20, 30},
                        {-3.25, 7, 0.1},
                        {1e-13, 0, 0},
                        {0, 0, 0},
                        {1, 0, 0.9e-12},
                        {2, 0, 1.1e-12},
                        {3, 2.5e-12, 1.1e-12},
                        {4, 2.5e-12, 0},
                        {123.456789, -98.7654321, 45.6}};
    for (const V& point : points) {
      SCOPED_TRACE(testing::PrintToString(point));
      MoveBoth(point * scale);
    }
  }

  RecordingMessages freshMessages;
  mxsProcessor fresh{&freshMessages};
};

TEST_F(MachinePlanTest, APlannedMachineMovesAsOneThatFindsEverythingAfresh) {
  for (const char16_t* machine : {qvtest::kTableYMachine, kLeaningSlidesMachine}) {
    SCOPED_TRACE(utlBstring(machine).ToUtf8().substr(0, 120));
    LoadBoth(machine);
    processor.defaultFeedrate = fresh.defaultFeedrate = 250.0;
    CutBoth(1.0);
    ToolBoth(75.5);
    CutBoth(0.5);
    for (const std::int32_t code : {mxsProcessor::kOutputToolTip, mxsProcessor::kOutputGaugeFace,
                                    mxsProcessor::kNoOutputPoint, mxsProcessor::kOutputMachineXYZ}) {
      Both([&](mxsProcessor& p) {
        p.SetOutputPointCode(code);
        p.RecomputeConnected();
      });
      CutBoth(2.0);
    }
    ToolBoth(0.0);
    MoveBoth({5000, 0, 0});          // beyond a limit: 229 from both
    MoveBoth({0, 0, 0}, {1, 0, 0});  // a direction no slide gives: 233
    CutBoth(-1.0);
  }
}

// A slide given another direction changes the machine: the plan is found
// again, or the solver would still carry the slide the old way.
TEST_F(MachinePlanTest, AChangedSlideIsPlannedAgain) {
  LoadBoth(kLeaningSlidesMachine);
  CutBoth(1.0);
  const V before = processor.chain.GetToolTip();
  for (mxsProcessor* p : {&processor, &fresh}) {
    mtkJoint& x = *p->chain.FindJoint(u"X");
    x.Define(x.definition.point, V(1, 0, 0), x.coordinate.type, x.coordinate.name, x.location, x.coordinate.minimum,
             x.coordinate.maximum, x.initialValue, x.coordinate.locked, 0);
    p->chain.Update();
  }
  CutBoth(1.0);
  ExpectNear(processor.chain.GetToolTip(), before, 1e-9);  // the cuts end where they ended before
  // The X slide now runs along x: a move along x alone moves X alone.
  MoveBoth({20, 0, 0});
  const double y = processor.chain.FindJoint(u"Y")->coordinate.value;
  MoveBoth({30, 0, 0});
  EXPECT_EQ(processor.chain.FindJoint(u"Y")->coordinate.value, y);

  // Another machine in the same processor, and one whose tool lies along x:
  // a tool direction the machine before could not give, and back.
  LoadBoth(qvtest::kTableYMachine);
  CutBoth(3.0);
  LoadBoth(kHorizontalSpindleMachine);
  MoveBoth({20, 0, 0}, {1, 0, 0});
  MoveBoth({30, 5, 0}, {1, 0, 0});
  MoveBoth({30, 5, 0}, {0, 0, 1});  // no rotary axis turns it: 234 from both
  LoadBoth(qvtest::kTableYMachine);
  MoveBoth({20, 0, 0}, {1, 0, 0});  // 233 or 234 from both, as the start stands
  CutBoth(1.0);
}

// Under a turning table the slides' world directions change from move to
// move, and come back: the solver is the one for the directions as they stand.
TEST_F(MachinePlanTest, SlidesUnderATurningTableAreSolvedForTheirDirectionsAsTheyStand) {
  const std::u16string machine = qvtest::RotaryTableA(u"-90", u"90");
  LoadBoth(machine.c_str());
  processor.defaultFeedrate = fresh.defaultFeedrate = 100.0;
  processor.linearizationNeeded = fresh.linearizationNeeded = 1;
  for (const double degrees : {0.0, 30.0, 30.0, -45.0, 0.0, 30.0, 89.0}) {
    SCOPED_TRACE(degrees);
    const double a = degrees * 3.141592653589793 / 180.0;
    MoveBoth({10 + degrees, 20, 30}, {0, std::sin(a), std::cos(a)});
    CutBoth(0.25);
  }
}

// A move starts where the move before left the chain, and is not posed
// there again; a chain moved in between, by a hair or by a step, or a
// connected position put back from elsewhere, is posed at the start.
TEST_F(MachinePlanTest, AChainMovedBetweenMovesIsPosedAtTheStartAgain) {
  LoadBoth(kLeaningSlidesMachine);
  processor.defaultFeedrate = fresh.defaultFeedrate = 250.0;
  CutBoth(1.0);
  for (const double step : {17.0, 1e-13, -2.5e-7}) {
    SCOPED_TRACE(step);
    Both([&](mxsProcessor& p) {
      mtkJoint& y = *p.chain.FindJoint(u"Y");
      if (y.SetValue(y.coordinate.value + step, mtkJoint::kUnitAsIs)) p.chain.framesValid = 0;
    });
    MoveBoth({40, -30, 20});
    MoveBoth({40, -30, 20.5});
  }
  Both([](mxsProcessor& p) { p.BackupState(); });
  CutBoth(1.5);
  Both([](mxsProcessor& p) { p.RestoreState(); });
  MoveBoth({-12, 8, 4});
  Both([](mxsProcessor& p) { p.ResetToInitial(); });
  MoveBoth({-12, 8, 4});
}

}  // namespace
