// Linearisation: the deviation test, moves that need no subdivision, the
// subdivision walk with its terminate poll and its cap, and machines whose
// rotary axes the general solver sets.
#include <unistd.h>

#include <cmath>

#include "compat/events/named_event.h"
#include "compat/text/numbers.h"
#include "engine/foundation/geometry/matIdentical.h"
#include "kinematics/mxsTerminateEvent.h"
#include "kinematics/testing/ProcessorFixture.h"

namespace {

using qvtest::ProcessorTest;
using V = matVector3D;
constexpr double kDegrees = 57.29577951308232;

// Head rotary axes C, B and A over X, Y and Z: three free rotary axes.
const char16_t* const kThreeRotaryHead =
    uR"(<machine>
  <table_attach_point PART="table" X="0" Y="0" Z="0"/>
  <head_attach_point PART="head" X="0" Y="0" Z="-100" I="0" J="0" K="1"/>
  <machine_part NAME="table"/>
  <machine_part><axis><control_info ADDRESS="X" MIN="-900" MAX="900"/><simple_linear I="1" J="0" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Y" MIN="-900" MAX="900"/><simple_linear I="0" J="1" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="Z" MIN="-900" MAX="900"/><simple_linear I="0" J="0" K="1"/></axis>
  <machine_part><axis><control_info ADDRESS="C" MIN="-360" MAX="360"/><simple_rotary X="0" Y="0" Z="0" I="0" J="0" K="1"/></axis>
  <machine_part><axis><control_info ADDRESS="B" MIN="-100" MAX="100"/><simple_rotary X="0" Y="0" Z="0" I="0" J="1" K="0"/></axis>
  <machine_part><axis><control_info ADDRESS="A" MIN="-100" MAX="100"/><simple_rotary X="0" Y="0" Z="0" I="1" J="0" K="0"/></axis>
  %EXTRA%
  <machine_part NAME="head"/>
  %EXTRA_END%
  </machine_part></machine_part></machine_part></machine_part></machine_part></machine_part>
</machine>)";

std::u16string RotaryHead(bool fourth) {
  std::u16string text = kThreeRotaryHead;
  const auto replace = [&](std::u16string_view what, std::u16string_view with) {
    text.replace(text.find(what), what.size(), with);
  };
  replace(u"%EXTRA%", fourth ? u"<machine_part><axis><control_info ADDRESS=\"D\" MIN=\"-100\" MAX=\"100\"/>"
                               u"<simple_rotary X=\"0\" Y=\"0\" Z=\"0\" I=\"0\" J=\"0\" K=\"1\"/></axis>"
                             : u"");
  replace(u"%EXTRA_END%", fourth ? u"</machine_part>" : u"");
  return text;
}

class LinearizationTest : public ProcessorTest {
 protected:
  // The table-table sample machine: C turns the table about z through the
  // origin, so a tool tip at X = r circles the C axis at radius r.
  void UseTableTableMachine() {
    processor.chain.Clear();
    qvtest::BuildTableTableAC(processor.chain);
    processor.chain.Update();
    processor.chain.SetupInitialPosition();
    processor.ResetToInitial();
  }
  // The machine posed at C (radians) and X, as a solved position.
  mtkPosition PoseAt(double c, double x) {
    mtkKinematicChain& chain = processor.chain;
    chain.SetAxisValue(u"C", c * kDegrees);
    chain.SetAxisValue(u"X", x);
    mtkPosition position;
    chain.GetCoordinates(position.coords, mtkKinematicChain::kAllAxes, 1);
    chain.GetToolPosition(position.space);
    position.axes = chain.GetAxisValues();
    position.computed = 1;
    return position;
  }
  // The next slot holds `start`; the move to `end` is linearised into it.
  int Linearize(const mtkPosition& start, const mtkPosition& end, int noLinearization = 0) {
    mxsLinearizationSequence::Slot& next = processor.sequence.Next();
    processor.sequence.ResetSlot(next);
    mxsLinearizationSequence::Last(next) = start;
    return processor.LinearizeMove(end, noLinearization);
  }
  std::size_t NextCount() { return processor.sequence.Next().list.Count(); }
};

TEST_F(LinearizationTest, DeviationTestSplitsWhereTheDominantDeviationAsks) {
  UseTableTableMachine();
  const double half = 0.1;  // C at ∓0.1 rad: the chord's middle lies r·(1 − cos 0.1) inside the arc
  const double linearTolerance = matGlobalTolerances().interpolationLinear;
  const auto bracket = [&](double r, double theta, mtkPosition& a, mtkPosition& b, mtkPosition& p, mtkPosition& q) {
    a = PoseAt(-half, r);
    b = PoseAt(half, r);
    a.space.feed = 0.0;
    b.space.feed = 1.0;
    p = a;
    q = b;  // the move's own directions stay vertical
    a.space.vector = V(std::sin(-theta / 2), 0, std::cos(theta / 2));
    b.space.vector = V(std::sin(theta / 2), 0, std::cos(theta / 2));
  };
  mtkPosition a, b, p, q, out;

  // Twice the linear tolerance off the chord, A and B 0.2 rad apart.
  bracket(2 * linearTolerance / (1 - std::cos(half)), 0.2, a, b, p, q);
  EXPECT_NEAR(processor.DeviationTest(p, q, a, b, out, 0.5), 1.9 * std::acos(1 - (1 - std::cos(0.1)) / 2) / 0.2, 1e-9);
  // A and B with one direction: the middle.
  bracket(2 * linearTolerance / (1 - std::cos(half)), 0.0, a, b, p, q);
  EXPECT_EQ(processor.DeviationTest(p, q, a, b, out, 0.5), 0.5);
  // Within the tolerance.
  bracket(0.5 * linearTolerance / (1 - std::cos(half)), 0.2, a, b, p, q);
  EXPECT_EQ(processor.DeviationTest(p, q, a, b, out, 0.5), -1.0);
}

TEST_F(LinearizationTest, AMoveThatNeedsNoSubdivisionHandsOutItsEndWithTheFeedOfTheWholeStep) {
  LoadTemplate(3);
  processor.linearizationNeeded = 1;
  processor.reader.configuration.feedrateMode = 3;  // time feed: base / distance
  processor.reader.configuration.feedrateLimits = {0.0, 1000.0};
  processor.defaultFeedrate = 100.0;
  Move({0, 0, 0});
  const auto positions = Move({10, 0, 0});
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_LT((positions[0].space.point - V(10, 0, 0)).Length(), 1e-9);
  EXPECT_DOUBLE_EQ(positions[0].feedRate, 10.0);  // not 20: the probe half-way is gone again
}

TEST_F(LinearizationTest, ASubdivisionWalkIsCappedAndStopsOnTheTerminateEvent) {
  // C turns under a vertical tool, which gives the engines no direction to
  // follow: every position solved between keeps C where its segment starts,
  // a turn of C is never reached, and the walk would go on for ever.
  UseTableTableMachine();
  processor.linearizationNeeded = 1;
  const mtkPosition start = PoseAt(0.0, 100.0), end = PoseAt(1.5, 100.0);

  processor.maxSubdivisionSteps = 40;
  messages.Clear();
  EXPECT_EQ(RaisedError([&] { Linearize(start, end); }), 240);
  EXPECT_EQ(LastText(), "Linearization of a move did not finish within 40 steps");

  const std::u16string name = u"terminate_processing_" + qvtext::FormatIntU16(getpid());
  qvsync::NamedEvent terminate = qvsync::NamedEvent::Create(name);
  mxsOpenTerminateEvent();
  EXPECT_FALSE(mxsIsTerminateRequested());
  terminate.Set();
  EXPECT_TRUE(mxsIsTerminateRequested());
  EXPECT_EQ(Linearize(start, end), 1);
  ASSERT_EQ(NextCount(), 2u);  // the walk did not start: only the two ends
  EXPECT_EQ(mxsLinearizationSequence::Last(processor.sequence.Next()).coords[2].value, 1.5);
  mxsCloseTerminateEvent();
  EXPECT_FALSE(mxsIsTerminateRequested());

  // Without linearisation for this move (the calculation asked for none).
  EXPECT_EQ(Linearize(start, end, 1), 1);
  EXPECT_EQ(NextCount(), 2u);
}

TEST_F(LinearizationTest, TheGeneralSolverTurnsThreeFreeRotaryAxes) {
  LoadListing(RotaryHead(false).c_str());
  const V aim = V(1, 0, 1) * (1 / std::sqrt(2.0));
  const auto positions = Move({10, 20, 30}, aim);
  ASSERT_EQ(positions.size(), 1u) << messages.LastMsgText().ToUtf8();
  EXPECT_LT((processor.chain.GetToolVector() - aim).Length(), 1e-5);
  EXPECT_LT((processor.chain.GetToolTip() - V(10, 20, 30)).Length(), 1e-9);
  EXPECT_EQ(positions[0].axes.names, u"XYZCBA");

  // Linearisation is not available for them.
  processor.linearizationNeeded = 1;
  messages.Clear();
  EXPECT_EQ(RaisedError([&] { Move({10, 20, 40}, V(0, 0, 1)); }), 1);
  EXPECT_EQ(messages.LastMsgText().ToUtf8(), "Linearization for 6+ -axes kinematics' in not available at the moment");
}

TEST_F(LinearizationTest, FourFreeRotaryAxesStayAndADirectionTheyDoNotGiveIsReported) {
  LoadListing(RotaryHead(true).c_str());
  const auto positions = Move({10, 20, 30});
  ASSERT_EQ(positions.size(), 1u) << messages.LastMsgText().ToUtf8();
  EXPECT_LT((processor.chain.GetToolTip() - V(10, 20, 30)).Length(), 1e-9);
  EXPECT_EQ(RaisedError([&] { Move({10, 20, 30}, V(1, 0, 0)); }), 233);
}

TEST_F(LinearizationTest, AFiveAxisMoveIsSplitUntilEveryStepKeepsTheTolerances) {
  LoadFile("table_table_ac.mtd");
  processor.linearizationNeeded = 1;
  const auto tilted = [](double a, double c) {
    return V(std::sin(a) * std::sin(c), std::sin(a) * std::cos(c), std::cos(a));
  };
  ASSERT_FALSE(Move({50, 0, 20}, tilted(0.5, 0.0)).empty()) << LastText();
  mtkPosition start = processor.LastConnected();
  const auto positions = Move({40, 30, 10}, tilted(0.5, 1.5));
  ASSERT_GT(positions.size(), 10u) << LastText();
  ExpectNear(positions.back().space.vector, tilted(0.5, 1.5), 1e-9);

  // Between every two neighbours the axes' straight motion keeps the tool
  // within both interpolation tolerances of the move.
  start.space.feed = 0.0;
  const mtkPosition& end = positions.back();
  mtkPosition middle;
  const mtkPosition* previous = &start;
  for (const mtkPosition& position : positions) {
    EXPECT_EQ(processor.DeviationTest(start, end, *previous, position, middle, 0.5), -1.0);
    EXPECT_GT(position.space.feed, previous->space.feed);
    previous = &position;
  }
}

// A small turn over a long move leaves the line by most at its middle, four
// times as far as at the middle of either half: the probe half-way stays,
// although both halves keep within the tolerances.
TEST_F(LinearizationTest, ALongMoveWithASmallTurnIsSplitWhereItsMiddleLeavesTheTolerance) {
  LoadFile("table_table_ac.mtd");
  processor.linearizationNeeded = 1;
  const auto tilted = [](double degrees) {
    const double a = degrees / kDegrees;
    return V(0.0, std::sin(a), std::cos(a));
  };
  ASSERT_FALSE(Move({0, -150, 20}, tilted(10.0)).empty()) << LastText();
  mtkPosition start = processor.LastConnected();
  const auto positions = Move({0, 150, 20}, tilted(10.02));
  ASSERT_GE(positions.size(), 2u) << LastText();

  start.space.feed = 0.0;
  const mtkPosition& end = positions.back();
  mtkPosition middle;
  // Without the probe the move would leave the tolerance.
  EXPECT_GE(processor.DeviationTest(start, end, start, end, middle, 0.5), 0.0);
  const mtkPosition* previous = &start;
  for (const mtkPosition& position : positions) {
    EXPECT_EQ(processor.DeviationTest(start, end, *previous, position, middle, 0.5), -1.0);
    previous = &position;
  }
}

// Leaving the vertical on a long move with a small tilt: the first position
// out of the singular pose (a partial one) stands off the move's turn, so
// that no step from it keeps the direction's tolerance. The step from it is
// split until the tool tip keeps its own; taken as it stood, its middle left
// the line by half a millimetre.
TEST_F(LinearizationTest, ALongMoveLeavingTheVerticalKeepsTheToolTipOnItsLine) {
  LoadFile("table_table_ac.mtd");
  processor.linearizationNeeded = 1;
  // The example machine's tolerances: 0.01 mm, and the angle that moves a
  // point 3 mm from the axis by as much.
  matGlobalTolerances().SetLinear(0.01);
  matGlobalTolerances().SetAngular(0.01 / 3.0);
  matGlobalTolerances().SetParallelFactor(std::sqrt(2.0));
  const V from(38.455, -13.859, 198.164), to(-9.118, 33.539, 33.583);
  V tilted(-0.100439374, -0.00319323468, 0.994938056);
  tilted.Normalize();
  ASSERT_FALSE(Move(from).empty()) << LastText();
  const mtkPosition start = processor.LastConnected();
  const auto positions = Move(to, tilted);
  ASSERT_GE(positions.size(), 2u) << LastText();
  ExpectNear(positions.back().space.point, to, 1e-6);

  // The tool tip as the axes move straight from one position to the next.
  mtkKinematicChain& chain = processor.chain;
  const auto tipBetween = [&](const mtkPosition& a, const mtkPosition& b, double s) {
    for (std::size_t i = 0; i < a.axes.names.size(); ++i)
      chain.SetAxisValue(std::u16string(1, a.axes.names[i]),
                         a.axes.values[i] + s * (b.axes.values[i] - a.axes.values[i]));
    return chain.GetToolTip();
  };
  const V line = (to - from) * (1.0 / (to - from).Length());
  const mtkPosition* previous = &start;
  for (const mtkPosition& position : positions) {
    for (int k = 1; k < 8; ++k) {
      const V off = tipBetween(*previous, position, k / 8.0) - from;
      EXPECT_LT((off - line * off.Dot(line)).Length(), 0.0125)
          << "at " << k << "/8 of the step to feed " << position.space.feed;
    }
    previous = &position;
  }
}

// Every field of two positions, the records' `initial` and limit state too.
void ExpectSamePosition(const mtkPosition& expected, const mtkPosition& actual) {
  EXPECT_EQ(actual.axes.names, expected.axes.names);
  EXPECT_TRUE(std::equal(actual.axes.values.begin(), actual.axes.values.end(), expected.axes.values.begin(),
                         expected.axes.values.end()));
  const auto same = [](const matVector3D& a, const matVector3D& b) { return matIsIdentical(a, b); };
  EXPECT_TRUE(same(actual.space.point, expected.space.point));
  EXPECT_TRUE(same(actual.space.vector, expected.space.vector));
  EXPECT_TRUE(same(actual.space.secondVector, expected.space.secondVector));
  EXPECT_TRUE(matIsIdentical(actual.space.feed, expected.space.feed));
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
    SCOPED_TRACE(i);
    const mtkJointCoord &a = actual.coords[i], &e = expected.coords[i];
    EXPECT_EQ(a.name, e.name);
    EXPECT_TRUE(matIsIdentical(a.value, e.value));
    EXPECT_TRUE(matIsIdentical(a.initial, e.initial));
    EXPECT_EQ(a.maximum, e.maximum);
    EXPECT_EQ(a.minimum, e.minimum);
    EXPECT_EQ(a.type, e.type);
    EXPECT_EQ(a.locked, e.locked);
    EXPECT_EQ(a.limitState, e.limitState);
  }
  EXPECT_TRUE(same(actual.outputPoint, expected.outputPoint));
  EXPECT_EQ(actual.singular, expected.singular);
  EXPECT_EQ(actual.computed, expected.computed);
  EXPECT_TRUE(matIsIdentical(actual.feedRate, expected.feedRate));
  EXPECT_EQ(actual.keep, expected.keep);
}

TEST_F(LinearizationTest, AProbeSolvedInItsSequenceEntryIsTheOneACopyWouldGive) {
  // Without spare entries the probe is solved in the processor's own
  // position and copied into the sequence; with them, straight into the
  // entry. Moves that subdivide, that need no subdivision, onto and off the
  // singular direction, on a 5-axis and a 4-axis machine, with and without
  // an output point (a solve leaves none then).
  const auto tilted = [](double a, double c) {
    return V(std::sin(a) * std::sin(c), std::sin(a) * std::cos(c), std::cos(a));
  };
  struct Case {
    const char* file;  // else the rotary table A
    std::int32_t outputPoint;
    std::vector<std::pair<V, V>> moves;
  };
  const std::vector<std::pair<V, V>> fiveAxisMoves = {
      {{50, 0, 20}, tilted(0.5, 0.0)},  {{40, 30, 10}, tilted(0.5, 1.5)}, {{41, 30, 10}, tilted(0.5, 1.5)},
      {{40, 30, 12}, tilted(0.2, 1.0)}, {{30, 20, 10}, V(0, 0, 1)},       {{30, 25, 10}, tilted(0.3, -2.0)},
      {{10, 5, 30}, tilted(0.6, 2.5)}};
  const std::vector<std::pair<V, V>> fourAxisMoves = {{{50, 0, 20}, tilted(0.5, 0.0)},
                                                      {{40, 30, 10}, tilted(-0.4, 0.0)},
                                                      {{40, 31, 10}, tilted(-0.4, 0.0)},
                                                      {{30, 20, 10}, V(0, 0, 1)},
                                                      {{10, 5, 30}, tilted(0.9, 0.0)}};
  const Case cases[] = {{"table_table_ac.mtd", mxsProcessor::kOutputMachineXYZ, fiveAxisMoves},
                        {"table_table_ac.mtd", mxsProcessor::kNoOutputPoint, fiveAxisMoves},
                        {nullptr, mxsProcessor::kOutputToolTip, fourAxisMoves}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.file ? each.file : "rotary table A");
    mxsProcessor copying{&messages};
    for (mxsProcessor* p : {&processor, &copying}) {
      const utlBstring definition = each.file ? utlBstring::FromUtf8(qvtest::DefinitionPath(each.file))
                                              : utlBstring(qvtest::RotaryTableA(u"-120", u"120"));
      utlBstring info;
      ASSERT_EQ(RaisedError([&] {
                  p->LoadKinematics(definition,
                                    each.file ? mtkKinematicsReader::kFromFile : mtkKinematicsReader::kFromListing,
                                    qvtest::kStagedRoot, &info);
                }),
                0)
          << LastText();
      p->linearizationNeeded = 1;
      p->SetOutputPointCode(each.outputPoint);
    }
    std::size_t subdivided = 0;
    for (const auto& [point, vector] : each.moves) {
      SCOPED_TRACE(point.x);
      copying.sequence.ReleaseSpares();
      mtkSpacePosition aim(point, vector, vector, -1.0), again(point, vector, vector, -1.0);
      int inPlaceResult = -1, copiedResult = -1;
      ASSERT_EQ(RaisedError([&] { inPlaceResult = processor.SetAimPosition(aim); }), 0) << LastText();
      ASSERT_EQ(RaisedError([&] { copiedResult = copying.SetAimPosition(again); }), 0) << LastText();
      ASSERT_EQ(inPlaceResult, copiedResult);
      std::size_t count = 0;
      for (;;) {
        const mtkPosition* inPlace = processor.NextLinearizedPosition();
        const mtkPosition* copied = copying.NextLinearizedPosition();
        ASSERT_EQ(inPlace == nullptr, copied == nullptr);
        if (!inPlace) break;
        ExpectSamePosition(*copied, *inPlace);
        ++count;
      }
      if (count > 1) ++subdivided;
    }
    EXPECT_GT(subdivided, 0u);  // some probes stayed in their moves
  }
}

TEST(TerminateEvent, AMissingEventLeavesLinearisationUninterrupted) {
  mxsCloseTerminateEvent();
  mxsOpenTerminateEvent();  // the engine has not created it
  EXPECT_FALSE(mxsIsTerminateEventOpen());
  EXPECT_FALSE(mxsIsTerminateRequested());
}

}  // namespace
