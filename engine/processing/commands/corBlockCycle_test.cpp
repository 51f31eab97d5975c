// Drilling cycles, cycle end and from-position: the feed check, the pitch,
// the height conversions, and the multi-axis rules that open a workplane of
// the cycle's own and close it again at the cycle end.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <gtest/gtest.h>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corBlockCycle.h"
#include "engine/processing/commands/corBlockFinishCycle.h"
#include "engine/processing/commands/corBlockFinishProgram.h"
#include "engine/processing/commands/corBlockFrom.h"
#include "engine/processing/testing/MachineBlockEngine.h"

namespace {

using qvtest::MachineBlockEngine;

// The loop asks for the class through dynamic_cast, so a class derived from corBlockCycle would
// pass as well. EXPECT does not stop the test, and the message names the code, so one run lists
// each cycle code whose block has another class.
TEST(corBlockCycle, EveryCycleCodeAndTheOtherCodesHaveTheirClass) {
  MachineBlockEngine e;
  for (const corCommandInfo& command : corCommandCatalogue::kCommands) {
    if (!command.Has(corCommandTrait::kCycle)) continue;
    EXPECT_NE(dynamic_cast<corBlockCycle*>(e.blocks.Find(command.code).get()), nullptr)
        << utlBstring(command.code).ToUtf8();
  }
  EXPECT_NE(dynamic_cast<corBlockFinishCycle*>(e.blocks.Find(u"EY").get()), nullptr);
  EXPECT_NE(dynamic_cast<corBlockFrom*>(e.blocks.Find(u"FR").get()), nullptr);
  EXPECT_NE(dynamic_cast<corBlockFinishProgram*>(e.blocks.Find(u"PE").get()), nullptr);
}

// One pair of feeds, with fails telling whether the cycle must be refused with error 36 or go out
// with its text.
struct FeedCase {
  const char* name;
  double cycleFeed, maximum;
  bool fails;
};

// GoogleTest finds this overload through the argument's type and prints the case's name in its
// reports; without it the struct would appear as raw bytes.
void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class CycleFeed : public testing::TestWithParam<FeedCase> {};

// The class check runs with the rest of the block held constant, so only CF against MF decides
// between the text G81; and the error.
TEST_P(CycleFeed, IsCheckedAgainstTheMaximumCuttingFeed) {
  MachineBlockEngine e;
  e.Set(u"CF", GetParam().cycleFeed);
  e.Set(u"MF", GetParam().maximum);
  // A pitch is given, so no case here depends on one derived from feed and speed.
  e.Set(u"PT", 1.25);
  e.Block(u"CD", {e.Text(u"G81")});
  if (!GetParam().fails) {
    EXPECT_EQ(e.Run(u"CD"), u"G81;");
    return;
  }
  // The error must be reported before the exception leaves the block, since the number is read
  // from the engine afterwards.
  EXPECT_THROW(e.Run(u"CD"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 36);
}

// The limit itself is allowed: 1500 against 1500 passes. The values are compared unrounded, so
// 1500.4 fails against 1500. A maximum of 0 is a real limit and not "no limit", so 100 fails. A
// comparison with NaN is false, so a feed that is not a number raises no error.
INSTANTIATE_TEST_SUITE_P(Cases, CycleFeed,
                         testing::Values(FeedCase{"equal_passes", 1500, 1500, false},
                                         FeedCase{"above_by_a_fraction_fails", 1500.4, 1500, true},
                                         FeedCase{"zero_maximum_fails_every_feed", 100, 0, true},
                                         FeedCase{"not_a_number_passes", std::numeric_limits<double>::quiet_NaN(), 1500,
                                                  false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Six places turn 1500 into two blanks and four digits, and with the blank between the words that
// makes three. The fraction of 1500.4 is dropped in the text, so both feeds look equal although
// the check told them apart. Only this part of the message is fixed; what stands around it may
// change.
TEST(corBlockCycle, FeedMessageShowsBothFeedsSixPlacesWide) {
  MachineBlockEngine e;
  e.Set(u"CF", 1500.4);
  e.Set(u"MF", 1500);
  EXPECT_THROW(e.Run(u"CD"), utlReportedError);
  EXPECT_NE(e.output.LastMsgText().find(u"Cycle feed rate   1500 exceeds maximum cutting feed rate limit   1500"),
            std::u16string::npos)
      << e.output.LastMsgText().ToUtf8();
}

// The pitch expected in PT after the run is cycleFeed divided by speed, unless a pitch was given
// or there is no speed.
struct PitchCase {
  const char* name;
  double pitch, cycleFeed, speed, expected;
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class CyclePitch : public testing::TestWithParam<PitchCase> {};

TEST_P(CyclePitch, ComesFromFeedAndSpeedWhenNotGiven) {
  MachineBlockEngine e;
  // The register gets two decimals because a derived pitch is rounded to the format of PT; the
  // case with 100 / 300 depends on it.
  e.Bind(u"PT", qvtest::Decimals(2));
  // Well above the feeds of the cases, so the feed check cannot end the run before the pitch is
  // made.
  e.Set(u"MF", 5000);
  e.Set(u"PT", GetParam().pitch);
  e.Set(u"CF", GetParam().cycleFeed);
  e.Set(u"S", GetParam().speed);
  e.Run(u"CD");
  const double pitch = e.Register(u"PT")->GetReal(0);
  // A division by the zero speed of the last case would leave infinity here, which this line
  // reports more clearly than the comparison below.
  EXPECT_TRUE(std::isfinite(pitch));
  EXPECT_DOUBLE_EQ(pitch, GetParam().expected);
}

// 300 / 1000 gives 0.3. A given 1.25 stays although feed and speed would give 0.3. 100 / 300 is
// 0.3333 and becomes 0.33 with two decimals. With speed 0 nothing is derived and PT keeps its 0.
INSTANTIATE_TEST_SUITE_P(Cases, CyclePitch,
                         testing::Values(PitchCase{"derived", 0, 300, 1000, 0.3},
                                         PitchCase{"given_stays", 1.25, 300, 1000, 1.25},
                                         PitchCase{"rounded_to_its_format", 0, 100, 300, 0.33},
                                         PitchCase{"no_spindle_speed_leaves_it", 0, 300, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The member pointers choose which option of corSharedData a case changes, so one test body serves
// all the heights; the other options keep the engine's defaults.
struct HeightCase {
  const char* name;
  const char16_t* id;
  int corSharedData::*origin;  // null: none for this height
  bool corSharedData::*negative;
  int originValue;
  bool negativeValue;
  double expected;
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

class CycleHeights : public testing::TestWithParam<HeightCase> {};

// CP 5, BT 0, DT −20, FD 3, RT 10, DI 4 and the tool at Z 2.
TEST_P(CycleHeights, FollowTheOptionFilesConvention) {
  // The registers are the same for every case, so an expected value can be worked out from the
  // list above and the case's own options.
  MachineBlockEngine e;
  for (auto [id, value] :
       {std::pair{u"CP", 5.0}, {u"BT", 0.0}, {u"DT", -20.0}, {u"FD", 3.0}, {u"RT", 10.0}, {u"DI", 4.0}, {u"Z", 2.0}})
    e.Set(id, value);
  const HeightCase& c = GetParam();
  // The peck depth has a sign option but no origin, so its cases leave the pointer null and it
  // must not be followed.
  if (c.origin) e.shared.*c.origin = c.originValue;
  e.shared.*c.negative = c.negativeValue;
  e.Run(u"CD");
  EXPECT_DOUBLE_EQ(e.Get(c.id), c.expected);
}

// Origin 1 refers to the clear plane, 2 to the hole top, 3 to the total depth and 4 to the tool's
// Z; a height referred to itself stays absolute. Clear plane from the hole top: 0 − 5 = −5, and 5
// when negated. First depth from the total depth: −20 − 3 = −23, but from the clear plane 3 − 5 =
// −2. The second retract height is added instead: 5 + 10 = 15 over the clear plane, 2 + 10 = 12
// over the tool.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleHeights,
    testing::Values(HeightCase{"clear_plane_from_hole_top", u"CP", &corSharedData::DrillClearPlaneOrigin,
                               &corSharedData::DrillClearPlaneNegative, 2, 0, -5},
                    HeightCase{"clear_plane_from_hole_top_negated", u"CP", &corSharedData::DrillClearPlaneOrigin,
                               &corSharedData::DrillClearPlaneNegative, 2, 1, 5},
                    HeightCase{"clear_plane_itself", u"CP", &corSharedData::DrillClearPlaneOrigin,
                               &corSharedData::DrillClearPlaneNegative, 1, 0, 5},
                    HeightCase{"clear_plane_unchanged_by_default", u"CP", &corSharedData::DrillClearPlaneOrigin,
                               &corSharedData::DrillClearPlaneNegative, 5, 0, 5},
                    HeightCase{"clear_plane_from_the_tool", u"CP", &corSharedData::DrillClearPlaneOrigin,
                               &corSharedData::DrillClearPlaneNegative, 4, 0, -3},
                    HeightCase{"first_depth_from_total_depth", u"FD", &corSharedData::DrillFirstDepthOrigin,
                               &corSharedData::DrillFirstDepthNegative, 3, 0, -23},
                    HeightCase{"first_depth_from_clear_plane", u"FD", &corSharedData::DrillFirstDepthOrigin,
                               &corSharedData::DrillFirstDepthNegative, 1, 0, -2},
                    HeightCase{"hole_top_from_clear_plane", u"BT", &corSharedData::DrillHoleTopOrigin,
                               &corSharedData::DrillHoleTopNegative, 1, 0, -5},
                    HeightCase{"total_depth_from_hole_top_negated", u"DT", &corSharedData::DrillTotalDepthOrigin,
                               &corSharedData::DrillTotalDepthNegative, 2, 1, 20},
                    HeightCase{"total_depth_itself", u"DT", &corSharedData::DrillTotalDepthOrigin,
                               &corSharedData::DrillTotalDepthNegative, 3, 0, -20},
                    HeightCase{"retract_over_clear_plane", u"RT", &corSharedData::DrillRetract2ndHeightOrigin,
                               &corSharedData::DrillRetract2ndHeightNegative, 1, 0, 15},
                    HeightCase{"retract_over_the_tool", u"RT", &corSharedData::DrillRetract2ndHeightOrigin,
                               &corSharedData::DrillRetract2ndHeightNegative, 4, 0, 12},
                    HeightCase{"peck_depth_negated", u"DI", nullptr, &corSharedData::DrillPeckDepthNegative, 0, 1, -4},
                    HeightCase{"peck_depth_untouched", u"DI", nullptr, &corSharedData::DrillPeckDepthNegative, 0, 0,
                               4}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards against converting the registers one after the other. If BT and DT used the CP already
// converted to −4, they would become 1 + 4 = 5 and −20 + 4 = −16 instead of −4 and −25.
TEST(corBlockCycle, EveryFormulaUsesTheHeightsAsTheyCameIn) {
  MachineBlockEngine e;
  e.Set(u"CP", 5);
  e.Set(u"BT", 1);
  e.Set(u"DT", -20);
  e.shared.DrillClearPlaneOrigin = 2;  // CP := BT − CP = −4
  e.shared.DrillHoleTopOrigin = 1;     // BT := BT − CP, with the CP that came in: −4
  e.shared.DrillTotalDepthOrigin = 1;  // DT := DT − CP = −25
  e.Run(u"CD");
  EXPECT_DOUBLE_EQ(e.Get(u"CP"), -4);
  EXPECT_DOUBLE_EQ(e.Get(u"BT"), -4);
  EXPECT_DOUBLE_EQ(e.Get(u"DT"), -25);
}

// The multi-axis rules, with the tool axis tilted (continuous multi-axis or
// 3+2 without the local workplane) or not.
struct RuleCase {
  const char* name;
  int mode;                        // machining mode of the coordinate control
  const char16_t* localWorkplane;  // MW
  // In this order: multi-axis drilling is allowed, the coordinate control is configured at all, a
  // workplane is avoided where the spindle allows it, and the local workplane flag given to
  // Configure.
  int drilling, accEnabled, avoidAcc, localFlag;
  bool spindleAlongZ;
  const char16_t* redirect;  // null: the error below
  // Looked at only when redirect is null; the other cases carry 0.
  int error;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class CycleRules : public testing::TestWithParam<RuleCase> {};

// GetRedirect is called directly, so the decision is tested without running the blocks that the
// list names.
TEST_P(CycleRules, DecideHowTheCycleGoesOut) {
  MachineBlockEngine e;
  const RuleCase& c = GetParam();
  e.shared.MultiaxisDrilling = c.drilling;
  e.shared.MultiaxisDrillAvoidACC = c.avoidAcc;
  // Without accEnabled the control stays as the engine made it, and localFlag has no effect.
  if (c.accEnabled) e.Control().Configure(1, 1, {0, c.localFlag, 0}, {0, 0, 0}, {0, 0, 0});
  e.Control().SetMachiningMode(c.mode);
  e.Register(u"MW")->SetString(c.localWorkplane);
  // A machine without a gauge face has no spindle along its Z axis.
  if (!c.spindleAlongZ) e.transformer->Chain().joints.pop_back();
  corBlockBase& cycle = *e.blocks.Find(u"CD");
  if (c.redirect) {
    EXPECT_EQ(cycle.GetRedirect(u"CD"), c.redirect);
    // The flag must be set exactly when codes were put before CD, because the cycle end relies on
    // it to know that there is something to close.
    EXPECT_EQ(e.shared.CycleWorkplaneOpen, utlBstring(c.redirect) != u"CD" ? 1 : 0);
    return;
  }
  EXPECT_THROW(cycle.GetRedirect(u"CD"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), c.error);
}

// Mode 1 goes out as it is even off the Z axis. Mode 2 needs MW "ON", else error 99. Mode 3
// without the control needs the spindle along Z, else error 100. With the control it opens a
// workplane, or fails with 101 when the local flag is 0. The avoid option lets the cycle out
// unchanged only along Z; off Z it falls back to the same rule, hence 101 again.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleRules,
    testing::Values(RuleCase{"three_axis_never_redirected", 1, u"OFF", 0, 0, 0, 0, false, u"CD", 0},
                    RuleCase{"three_plus_two_on_local_workplane", 2, u"ON", 0, 0, 0, 0, false, u"CD", 0},
                    RuleCase{"three_plus_two_off_local_workplane_not_enabled", 2, u"OFF", 0, 0, 0, 0, true, nullptr,
                             99},
                    RuleCase{"without_acc_along_z", 3, u"OFF", 1, 0, 0, 0, true, u"CD", 0},
                    RuleCase{"without_acc_off_z", 3, u"OFF", 1, 0, 0, 0, false, nullptr, 100},
                    RuleCase{"acc_opens_a_workplane", 3, u"OFF", 1, 1, 0, 1, false, u"MF_OW_WN_CD", 0},
                    RuleCase{"acc_without_local_workplane_flag", 3, u"OFF", 1, 1, 0, 0, false, nullptr, 101},
                    RuleCase{"acc_avoided_along_z", 3, u"OFF", 1, 1, 1, 0, true, u"CD", 0},
                    RuleCase{"acc_not_avoided_off_z", 3, u"OFF", 1, 1, 1, 0, false, nullptr, 101}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one cycle from opening to closing: the cycle saves the workplane and sets the flag, the
// first EY restores and clears it, and the second EY finds nothing open.
TEST(corBlockCycle, OpenedWorkplaneIsClosedByTheNextCycleEndOnly) {
  MachineBlockEngine e;
  e.shared.MultiaxisDrilling = true;
  e.Control().Configure(1, 1, {0, 1, 0}, {0, 0, 0}, {0, 0, 0});
  e.Control().SetMachiningMode(3);
  e.transformer->Chain().joints.pop_back();
  // Each block on the two redirect lists writes its own code, so the output shows which blocks ran
  // and in what order.
  for (const char16_t* code : {u"MF", u"OW", u"WN", u"WF", u"MN"}) e.Block(code, {e.Text(code)});
  e.Block(u"CD", {e.Text(u"G81")});
  e.Block(u"EY", {e.Text(u"G80")});
  e.Register(u"SJ")->SetString(u"DEEP_DRILL");
  e.shared.CurrentWorkplane.workplane.origin = matVector3D(1, 2, 3);

  EXPECT_EQ(e.Run(u"CD"), u"MF;OW;WN;G81;");
  EXPECT_EQ(e.shared.SavedWorkplane.workplane.origin, matVector3D(1, 2, 3));
  // Stands for the workplane changing during the cycle. The origin (1, 2, 3) checked below can
  // then come only from the saved copy.
  e.shared.CurrentWorkplane.workplane.origin = matVector3D(7, 7, 7);
  EXPECT_EQ(e.Run(u"EY"), u"WF;OW;MN;G80;");
  EXPECT_FALSE(e.shared.CycleWorkplaneOpen);
  EXPECT_EQ(e.shared.CurrentWorkplane.workplane.origin, matVector3D(1, 2, 3));
  EXPECT_EQ(e.Label(u"SJ"), u"NONE");
  // The flag was cleared by the first EY, so this one writes its own text and does not switch
  // anything a second time.
  EXPECT_EQ(e.Run(u"EY"), u"G80;");
}

// X, Y and Z reach the transformer as the first arguments of SetPosition, and the machine's
// coordinates are fetched once for the whole cycle.
TEST(corBlockCycle, PositionsTheMachineAndBindsItsAxes) {
  MachineBlockEngine e;
  e.Set(u"X", 10);
  e.Set(u"Y", 20);
  e.Set(u"Z", 5);
  e.Run(u"CD");
  const auto* call = e.transformer->LastCall("SetPosition");
  // ASSERT ends the test here if no call was recorded, so the lines below do not follow a null
  // pointer.
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->Arg(0), 10);
  EXPECT_EQ(call->Arg(2), 5);
  EXPECT_EQ(e.transformer->CountCalls("GetMachineCoordSet"), 1);
}

// The transformer's own text must reach the user's message, and the exception keeps the cycle from
// being written with axes that were not computed.
TEST(corBlockCycle, FailingMachineCoordinatesStopTheCycle) {
  MachineBlockEngine e;
  e.transformer->InjectFailure("GetMachineCoordSet", qvtest::IdentityTrsLink::ErrorCode(7), u"no axes");
  EXPECT_THROW(e.Run(u"CD"), utlReportedError);
  EXPECT_NE(e.output.LastMsgText().find(u"no axes"), std::u16string::npos);
}

// The arguments of Reset are the point, 0 to 2, followed by the tool axis, 3 to 5, so Arg(4) is
// JF. SetPosition must not be called, because the block places the machine at the point and does
// not move it there.
TEST(corBlockFrom, ResetsTheMachineToTheFromPointAndTakesItsToolAxis) {
  MachineBlockEngine e;
  e.Set(u"XF", 1);
  e.Set(u"YF", 2);
  e.Set(u"ZF", 3);
  e.Set(u"IF", 0);
  e.Set(u"JF", 1);
  e.Set(u"KF", 0);
  e.Set(u"F", 9000);  // clamped to the maximum cutting feed
  e.Block(u"FR", {e.Text(u"FROM")});
  // A move has left the machine elsewhere: the block writes the way there.
  corPositioningPlanner planner(e.shared.Positioning);
  planner.WayOntoFromDefined();
  planner.Positioned();
  planner.AtFromPoint();
  EXPECT_EQ(e.Command(u"FR"), u"FROM;");
  const auto* reset = e.transformer->LastCall("Reset");
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->Arg(0), 1);
  EXPECT_EQ(reset->Arg(2), 3);
  EXPECT_EQ(reset->Arg(4), 1);
  EXPECT_EQ(e.transformer->CountCalls("SetPosition"), 0);
  EXPECT_DOUBLE_EQ(e.Get(u"F"), 5000);
  // Both value sets of the axis registers have to hold IF JF KF.
  for (int which = 0; which < 2; ++which) {
    EXPECT_DOUBLE_EQ(e.Get(u"IT", which), 0);
    EXPECT_DOUBLE_EQ(e.Get(u"JT", which), 1);
    EXPECT_DOUBLE_EQ(e.Get(u"KT", which), 0);
  }
}

}  // namespace
