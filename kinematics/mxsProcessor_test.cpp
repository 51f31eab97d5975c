// The multi-axis processor on real machines: the installed 3-axis template
// and definitions read as a whole, moves and what they hand out, and the
// errors of a move.
#include <cmath>

#include "engine/foundation/geometry/matIdentical.h"
#include "kinematics/testing/ProcessorFixture.h"

namespace {

using qvtest::ProcessorTest;
using V = matVector3D;

std::vector<double> Values(const mtkPosition& position) {
  return {position.axes.values.begin(), position.axes.values.end()};
}

// A size mismatch ends only this helper, which keeps the loop from reading past the shorter list;
// the calling test still runs on.
void ExpectValues(const mtkPosition& position, const std::vector<double>& expected) {
  const std::vector<double> values = Values(position);
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
}

// All the moves run on one processor, so each starts where the one before ended. The repeated aim
// must still give one position, and 9999 stays just inside the 10000 maximum that ErrorsOfAMove
// shows for X.
TEST_F(ProcessorTest, ThreeAxisTemplateMovesHandOutOnePositionEach) {
  LoadTemplate(3);
  processor.defaultFeedrate = 100.0;
  const struct {
    V aim;
    std::vector<double> axes;
  } moves[] = {
      {{10, 20, 30}, {10, 20, 30}},         {{-5, 0, 7.5}, {-5, 0, 7.5}},
      {{-5, 0, 7.5}, {-5, 0, 7.5}},  // the same aim again
      {{9999, -9999, 0}, {9999, -9999, 0}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.aim.x);
    const auto positions = Move(move.aim);
    ASSERT_EQ(positions.size(), 1u) << messages.LastMsgText().ToUtf8();
    const mtkPosition& end = positions[0];
    EXPECT_EQ(end.axes.names, u"XYZ");
    ExpectValues(end, move.axes);
    ExpectNear(end.space.point, move.aim, 1e-9);
    ExpectNear(end.outputPoint, move.aim, 1e-9);  // the machine XYZ
    EXPECT_EQ(end.space.vector, V(0, 0, 1));
    EXPECT_EQ(end.computed, 1);
    // One position per move is the whole output: with no rotary axes there are no intermediate
    // positions waiting behind it.
    EXPECT_EQ(processor.NextLinearizedPosition(), nullptr);
  }
}

TEST_F(ProcessorTest, OutputPointFollowsItsCode) {
  LoadTemplate(3);
  processor.chain.SetAxisValue(u"GAUGE_FACE", -50.0);  // a tool of length 50
  processor.chain.SetupInitialPosition();
  processor.ResetToInitial();
  const struct {
    std::int32_t code;
    V outputPoint;
  } cases[] = {
      {mxsProcessor::kOutputToolTip, {1, 2, 3}},
      {mxsProcessor::kOutputGaugeFace, {1, 2, 53}},
      {mxsProcessor::kOutputMachineXYZ, {1, 2, 53}},
  };
  // Only the code changes from pass to pass while the aim repeats, so an output point left over
  // from the pass before would show: the tool tip gives z = 3, the gauge face 3 + 50 = 53.
  for (const auto& c : cases) {
    processor.SetOutputPointCode(c.code);
    const auto positions = Move({1, 2, 3});
    ASSERT_EQ(positions.size(), 1u);
    ExpectValues(positions[0], {1, 2, 53});  // the tip lies 50 below the gauge face
    ExpectNear(positions[0].outputPoint, c.outputPoint, 1e-9);
  }
}

TEST_F(ProcessorTest, ALoadedDefinitionCarriesTheToolTipToEveryAim) {
  LoadListing(qvtest::kTableYMachine);
  // The Y slide moves the table, so the tool goes +y when the table goes -y;
  // with every axis at 0 the tool tip stands at z = 150 (the head at Z 50
  // stands at 200).
  const struct {
    // The expected lists are {-aim.y, aim.x, aim.z - 150}. For the aim (100, 50, 150) that gives Y
    // = -50, X = 100 and Z = 150 - 150 = 0.
    V aim;
    std::vector<double> axes;  // Y, X, Z
  } moves[] = {
      {{0, 0, 210}, {0, 0, 60}},
      {{100, 50, 150}, {-50, 100, 0}},
      {{-20, -250, 300}, {250, -20, 150}},
  };
  for (const auto& move : moves) {
    const auto positions = Move(move.aim);
    ASSERT_EQ(positions.size(), 1u) << messages.LastMsgText().ToUtf8();
    // The names come in this machine's own order, not as XYZ, and the value lists must follow the
    // same order.
    EXPECT_EQ(positions[0].axes.names, u"YXZ");
    ExpectValues(positions[0], move.axes);
    ExpectNear(positions[0].space.point, move.aim, 1e-9);
    // The chain itself must be left posed at the aim, not just the position handed out, because
    // tool queries read the chain.
    ExpectNear(processor.chain.GetToolTip(), move.aim, 1e-9);
  }
}

TEST_F(ProcessorTest, TheFirstMoveAfterALoadTakesTheDefaultFeedAndLaterOnesAreRecalculated) {
  LoadTemplate(3);
  processor.reader.configuration.feedrateMode = 3;  // the time feed: base / distance
  processor.reader.configuration.feedrateLimits = {0.0, 1000.0};
  processor.defaultFeedrate = 100.0;
  processor.ResetToInitial();  // not computed: the first move is not recalculated
  // Marking the start as not computed is what spares the first move the recalculation.
  processor.LastConnected().computed = 0;
  auto positions = Move({4, 0, 0});
  ASSERT_EQ(positions.size(), 1u);
  // A recalculated feed would be 100 / 4 = 25 for this move of length 4, so 100 shows that the
  // default was taken unchanged.
  EXPECT_EQ(positions[0].feedRate, 100.0);
  positions = Move({4, 0, 8});
  ASSERT_EQ(positions.size(), 1u);
  // The move from (4, 0, 0) to (4, 0, 8) is 8 long, and 100 / 8 = 12.5 lies within the limits of 0
  // to 1000, so they do not alter it.
  EXPECT_DOUBLE_EQ(positions[0].feedRate, 12.5);
}

// In the time feed mode a repeated aim has distance 0, for which base / distance has no value, so
// the default feed in force at that moment has to stand in.
TEST_F(ProcessorTest, TheSameAimIsHandedOutOnceMoreWithTheDefaultFeed) {
  LoadTemplate(3);
  processor.reader.configuration.feedrateMode = 3;
  processor.reader.configuration.feedrateLimits = {0.0, 1000.0};
  processor.defaultFeedrate = 100.0;
  Move({0, 0, 10});
  const int slot = processor.sequence.CurrentIndex();
  // The default is changed between the two moves so that a feed carried over from the first one,
  // or from its base of 100, cannot pass for the right answer.
  processor.defaultFeedrate = 40.0;
  auto positions = Move({0, 0, 10});
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].feedRate, 40.0);
  ExpectValues(positions[0], {0, 0, 10});

  // A repeat stays in its slot; a change of 1e-12 is a move of its own (of
  // zero length with the same direction: the base feed).
  EXPECT_EQ(processor.sequence.CurrentIndex(), slot);
  // Doubles near 10 lie about 2e-15 apart, so adding 1e-12 does make a different aim. Dividing by
  // that length would give 40 / 1e-12 = 4e13, far over the limit of 1000, hence the base feed
  // expected here.
  positions = Move({0, 0, 10 + 1e-12});
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].feedRate, 40.0);
  EXPECT_NE(processor.sequence.CurrentIndex(), slot);
}

// The 233 cases end in the branch of CalculatePosition for machines without rotary axes, which
// raises once the aim is turned from the start direction by matSmallestTurn or more. An opposite
// direction ends there too when linearisation is off, because the anti-parallel check before it is
// then skipped.
TEST_F(ProcessorTest, ErrorsOfAMove) {
  LoadTemplate(3);
  const struct {
    const char* what;
    V point, vector;
    int linearize;
    int error;
    // Left empty where the error number alone is compared.
    std::string text;
  } cases[] = {
      {"beyond X's maximum",
       {20000, 0, 0},
       {0, 0, 1},
       0,
       229,
       "Linear axis coordinate limit exceeded.  Coordinate: 'Machine X' Value = 20000.000 Max = 10000.000 Min = "
       "-10000.000."},
      {"below Z's minimum",
       {0, 0, -10001},
       {0, 0, 1},
       0,
       229,
       "Linear axis coordinate limit exceeded.  Coordinate: 'Machine Z' Value = -10001.000 Max = 10000.000 Min = "
       "-10000.000."},
      {"another direction, no rotary axes",
       {0, 0, 0},
       {1, 0, 0},
       0,
       233,
       "Can't reach desired tool direction ( Tool vector: X =  1.000; Y =  0.000; Z =  0.000)"},
      {"turned by 2e-5 rad", {0, 0, 0}, {std::sin(2e-5), 0, std::cos(2e-5)}, 0, 233, ""},
      {"opposite, linearisation off", {0, 0, 0}, {0, 0, -1}, 0, 233, ""},
  };
  // The cases share one processor, so each failed move must leave it fit to report the next error
  // correctly.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    processor.linearizationNeeded = c.linearize;
    EXPECT_EQ(RaisedError([&] { Move(c.point, c.vector); }), c.error);
    if (!c.text.empty()) {
      EXPECT_EQ(LastText(), c.text);
    }
  }
}

// Every field of two positions, bit for bit where they are numbers.
void ExpectSamePosition(const mtkPosition& a, const mtkPosition& b) {
  EXPECT_EQ(a.axes.names, b.axes.names);
  EXPECT_EQ(std::vector<double>(a.axes.values.begin(), a.axes.values.end()),
            std::vector<double>(b.axes.values.begin(), b.axes.values.end()));
  // matIsIdentical compares bits, so it tells -0.0 from 0.0, which a plain equality check would
  // let through.
  for (const auto& [x, y] :
       {std::pair{a.space.point, b.space.point}, std::pair{a.space.vector, b.space.vector},
        std::pair{a.space.secondVector, b.space.secondVector}, std::pair{a.outputPoint, b.outputPoint}})
    EXPECT_TRUE(matIsIdentical(x, y)) << testing::PrintToString(x) << " vs " << testing::PrintToString(y);
  EXPECT_TRUE(matIsIdentical(a.space.feed, b.space.feed));
  // Every record is compared, including those the machine does not use, so that data left in an
  // idle record by an earlier move is caught as well.
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    const mtkJointCoord &r = a.coords[i], &s = b.coords[i];
    EXPECT_EQ(r.name, s.name);
    EXPECT_TRUE(matIsIdentical(r.value, s.value) && matIsIdentical(r.initial, s.initial) &&
                matIsIdentical(r.maximum, s.maximum) && matIsIdentical(r.minimum, s.minimum));
    EXPECT_EQ(r.type, s.type);
    EXPECT_EQ(r.locked, s.locked);
    EXPECT_EQ(r.limitState, s.limitState);
  }
  EXPECT_EQ(a.singular, b.singular);
  EXPECT_EQ(a.computed, b.computed);
  EXPECT_TRUE(matIsIdentical(a.feedRate, b.feedRate));
  EXPECT_EQ(a.keep, b.keep);
}

// A move's entry is written whole over whatever the entry held before: the
// same move after a failed one, or after the output point was switched off,
// hands out what it gives from a fresh start.
TEST_F(ProcessorTest, AMoveHandsOutTheSamePositionWhateverItsEntryHeldBefore) {
  LoadTemplate(3);
  processor.defaultFeedrate = 100.0;
  processor.linearizationNeeded = 1;
  const V first(10, 20, 30), second(-5, 7, 2);
  // A lambda that returns a value cannot use ASSERT_EQ, so a wrong count is noted with EXPECT_EQ
  // and an empty list gives a default position instead of an invalid read.
  const auto afterFreshStart = [&](std::int32_t code) {
    processor.ResetToInitial();
    processor.SetOutputPointCode(code);
    Move(first);
    const auto positions = Move(second);
    EXPECT_EQ(positions.size(), 1u);
    return positions.empty() ? mtkPosition() : positions[0];
  };

  // With kNoOutputPoint a leftover output point is the risk, as nothing new is there to replace
  // it; with kOutputMachineXYZ the point must be the newly computed one.
  for (const std::int32_t code : {mxsProcessor::kOutputMachineXYZ, mxsProcessor::kNoOutputPoint}) {
    SCOPED_TRACE(code);
    const mtkPosition expected = afterFreshStart(code);
    // A move with the tool tip as output point puts other values into an entry before the code
    // under test is set again.
    processor.SetOutputPointCode(mxsProcessor::kOutputToolTip);
    Move(V(1, 1, 1));
    processor.SetOutputPointCode(code);
    // The same first move is repeated so that the second one starts from the same place as in the
    // expected run.
    Move(first);
    // The failed move may leave its entry half written, yet the next move must still start from
    // the first aim and show no trace of the failure.
    EXPECT_EQ(RaisedError([&] { Move({20000, 0, 0}); }), 229);  // beyond X's maximum
    const auto positions = Move(second);
    ASSERT_EQ(positions.size(), 1u);
    ExpectSamePosition(positions[0], expected);
  }
}

// The turn of 5e-6 rad lies below matSmallestTurn, while the 2e-5 rad in ErrorsOfAMove lies above
// it; together they bracket the threshold.
TEST_F(ProcessorTest, ASmallerTurnThanTheLimitIsAcceptedAsTheAimDirection) {
  LoadTemplate(3);
  const V turned(std::sin(5e-6), 0, std::cos(5e-6));
  const auto positions = Move({1, 1, 1}, turned);
  ASSERT_EQ(positions.size(), 1u);
  // The tolerance of 1e-15 tells the aim vector from the machine's own (0, 0, 1), which differs by
  // 5e-6 in x: CalculatePosition hands on the aim's vector as it was given.
  ExpectNear(positions[0].space.vector, turned, 1e-15);
}

// Linearisation makes CalculatePosition report 238 and return unsolved instead of throwing, so the
// test calls SetAimPosition directly and looks at its return value and the stored message.
TEST_F(ProcessorTest, OppositeDirectionsWithLinearisationFailWithoutRaising) {
  LoadTemplate(3);
  processor.linearizationNeeded = 1;
  const mtkPosition before = processor.LastConnected();
  mtkSpacePosition aim(V(0, 0, 0), V(0, 0, -1), V(0, 0, -1), -1.0);
  EXPECT_EQ(processor.SetAimPosition(aim), 0);
  // The stored code is negative, and the error number sits in the low ten bits of its negation.
  EXPECT_EQ((-messages.GetStoredCode()) & 0x3FF, 238);
  EXPECT_EQ(processor.LastConnected().space.point, before.space.point);
}

// CalculatePosition tests the vector before it touches the coordinate sets or the chain, so a
// valid point does not help an aim without a direction.
TEST_F(ProcessorTest, AZeroAimVectorIsRefused) {
  LoadTemplate(3);
  mtkSpacePosition aim(V(1, 2, 3), V(0, 0, 0), V(0, 0, 0), -1.0);
  EXPECT_EQ(RaisedError([&] { processor.ResetAndAim(aim); }), 227);
}

TEST_F(ProcessorTest, TwoLinearAxesCannotCarryTheTool) {
  processor.outputPointCode = mxsProcessor::kOutputToolTip;  // the machine has no Y for its XYZ
  LoadListing(
      uR"(<machine>
  <table_attach_point PART="table" X="0" Y="0" Z="0"/>
  <head_attach_point PART="head" X="0" Y="0" Z="0" I="0" J="0" K="1"/>
  <machine_part NAME="table"/>
  <machine_part><axis><control_info ADDRESS="X" MIN="-500" MAX="500"/><simple_linear I="1" J="0" K="0"/></axis>
    <machine_part><axis><control_info ADDRESS="Z" MIN="-500" MAX="500"/><simple_linear I="0" J="0" K="1"/></axis>
      <machine_part NAME="head"/></machine_part></machine_part>
</machine>)");
  // The aim lies along X and would need that axis alone, yet the move is still refused.
  EXPECT_EQ(RaisedError([&] { Move({1, 0, 0}); }), 228);
}

TEST_F(ProcessorTest, ARotaryMachineKeepsItsRotaryAxesWhileTheToolDirectionStays) {
  LoadFile("example.mtd");
  const auto positions = Move({10, 20, 30});
  ASSERT_EQ(positions.size(), 1u) << messages.LastMsgText().ToUtf8();
  ExpectNear(processor.chain.GetToolTip(), V(10, 20, 30), 1e-9);
  // The comparison is exact: with the direction unchanged, C must not move even by a rounding
  // error.
  EXPECT_EQ(processor.chain.FindJoint(u"C")->coordinate.value, 0.0);

  // A C axis about the vertical tool cannot tilt it.
  messages.Clear();
  // The direction (1, 0, 1) leans 45 degrees from the vertical. The error comes from setting up
  // the 4-axis engine, before any 233 for a direction out of reach.
  EXPECT_EQ(RaisedError([&] { Move({10, 20, 30}, {1, 0, 1}); }), 207);
  EXPECT_EQ(LastText(), "Can't initialise 4-axis calculation engine. Machine kinematics is configured incorrectly");
}

TEST_F(ProcessorTest, BackupAndRestoreBracketATrialMove) {
  LoadTemplate(3);
  Move({1, 2, 3});
  processor.BackupState();
  Move({7, 8, 9});
  processor.RestoreState();
  // Without the restore the last connected position would still be the trial's (7, 8, 9).
  ExpectNear(processor.LastConnected().space.point, V(1, 2, 3), 1e-9);
  const auto positions = Move({1, 2, 3});  // no longer the same aim: a move of its own
  ASSERT_EQ(positions.size(), 1u);
  ExpectValues(positions[0], {1, 2, 3});
}

TEST_F(ProcessorTest, ClearEmptiesTheMachineAndTheSettings) {
  LoadTemplate(3);
  // The settings are moved off their cleared values first, so that one which Clear forgot would
  // show.
  processor.linearizationNeeded = 1;
  processor.defaultFeedrate = 5;
  processor.outputPointCode = 1;
  processor.reader.configuration.feedrateMode = 4;
  processor.Clear();
  EXPECT_TRUE(processor.chain.joints.empty());
  EXPECT_EQ(processor.linearizationNeeded, 0);
  EXPECT_EQ(processor.defaultFeedrate, 0.0);
  EXPECT_EQ(processor.outputPointCode, mxsProcessor::kOutputMachineXYZ);
  EXPECT_EQ(processor.rapid, 1);
  EXPECT_EQ(processor.reader.configuration.feedrateMode, 0);
  EXPECT_EQ(processor.NextLinearizedPosition(), nullptr);
}

}  // namespace
