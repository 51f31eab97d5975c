#include "engine/processing/commands/corBlockMultiaxis.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/processing/testing/BlockEngine.h"

namespace {

using qvtest::BlockEngine;

utlBstring Label(BlockEngine& e, const char16_t* id) { return e.Register(id)->GetString(0); }

TEST(corBlockMultiaxis, OnAndOffSwitchTheMachiningMode) {
  BlockEngine e;
  e.Command(u"MN");
  EXPECT_TRUE(e.shared.MultiaxisOn);
  EXPECT_TRUE(e.shared.MultiaxisUsed);
  EXPECT_EQ(Label(e, u"TA"), u"5AXIS");
  e.Command(u"MF");
  EXPECT_FALSE(e.shared.MultiaxisOn);
  EXPECT_TRUE(e.shared.MultiaxisUsed);
  EXPECT_EQ(Label(e, u"TA"), u"3+2");
}

TEST(corBlockMultiaxis, SwitchTheLocalWorkplaneOffButNeverOn) {
  const struct {
    const char16_t* code;
    int enabled;
    int localFlag;
    const char16_t* localWorkplane;
    const char16_t* codes;
  } cases[] = {
      {u"MN", 1, 0, u"ON", u"WF_MN"},
      {u"MF", 1, 0, u"ON", u"WF_MF"},
      {u"MN", 1, 1, u"OFF", u"MN"},  // the move inserts WN, not MN
      {u"MN", 0, 0, u"ON", u"MN"},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    e.coordCtrl->Configure(c.enabled, 0, {0, c.localFlag, c.localFlag}, {0, 0, 0}, {0, 0, 0});
    e.coordCtrl->SetMachiningMode(corAutoCoordCtrl::kThreePlusTwo);
    e.Register(u"MW")->SetString(c.localWorkplane);
    EXPECT_EQ(e.blocks.Find(c.code)->GetRedirect(c.code), c.codes);
  }
}

TEST(corBlockMultiaxis, SetRtcpAndLengthCompensationForTheNewMode) {
  BlockEngine e;
  // Continuous multi-axis: RTCP on, compensation off; 3+2: the reverse.
  e.coordCtrl->Configure(1, 0, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  e.Register(u"TC")->SetString(u"ON");
  e.Command(u"MN");
  EXPECT_EQ(Label(e, u"XP"), u"ON");
  EXPECT_EQ(Label(e, u"TC"), u"OFF");
  e.Command(u"MF");
  EXPECT_EQ(Label(e, u"XP"), u"OFF");
  EXPECT_EQ(Label(e, u"TC"), u"ON");
  EXPECT_EQ(Label(e, u"OI"), e.coordCtrl->GetDisplayName(corAutoCoordCtrl::kThreePlusTwo));
}

// Off after continuous work, the tool leaves the last move's axis for the
// workplane's (read during continuous work), as a new workplane in 3+2 work
// turns it: with the next move where the machine stands.
TEST(corBlockMultiaxis, OffTurnsTheToolOntoTheWorkplanesAxis) {
  const struct {
    const char* name;
    int continuous;
    double tilt;  // of the tool axis off the workplane's, radians
    int pending;
  } cases[] = {
      {"tilted after continuous work", 1, 0.5, 1},
      {"on the axis already", 1, 0.0, 0},
      {"off again in 3+2 work", 0, 0.5, 0},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    e.shared.MultiaxisLinearization = 1;
    corPositioningPlanner planner(e.shared.Positioning);
    planner.WayOntoFromDefined();
    planner.Positioned();
    e.shared.MultiaxisOn = c.continuous;
    e.shared.ReferenceToolAxis = matVector3D(0.0, 0.0, 1.0);
    const double pose[6] = {5.0, 6.0, 7.0, std::sin(c.tilt), 0.0, std::cos(c.tilt)};
    planner.ToolStandsAt(pose);
    e.Command(u"MF");
    EXPECT_EQ(e.shared.Positioning.TurnPending(), c.pending != 0) << c.name;
    if (!c.pending) continue;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e.shared.Positioning.TurnPose()[k], pose[k]) << c.name;
    EXPECT_DOUBLE_EQ(e.shared.Positioning.TurnPose()[5], 1.0) << c.name;
  }
}

// A 3+2 turn made without a way after a tool change, no positioning since:
// continuous work puts the tool back where the last move left it, and its
// first move turns the tool along its own way from there.
TEST(corBlockMultiaxis, OnTakesBackATurnMadeAfterAToolChange) {
  for (int pending : {1, 0}) {
    BlockEngine e;
    const double pose[6] = {5.0, 6.0, 7.0, 0.0, -0.5, 0.866025404};
    if (pending) corPositioningPlanner(e.shared.Positioning).KeepPoseBeforeTurn(pose);
    e.Command(u"MN");
    EXPECT_FALSE(e.shared.Positioning.TurnUndoPending()) << pending;
    const auto* call = e.transformer->LastCall("Reset");
    if (!pending) {
      EXPECT_EQ(call, nullptr);
      continue;
    }
    ASSERT_NE(call, nullptr);
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(call->Arg(k), pose[k]) << k;
  }
}

TEST(corBlockMultiaxis, LeaveTheSwitchesAloneWithoutTheControl) {
  BlockEngine e;
  e.Register(u"TC")->SetString(u"ON");
  e.Command(u"MN");
  EXPECT_EQ(Label(e, u"XP"), u"OFF");
  EXPECT_EQ(Label(e, u"TC"), u"ON");
}

}  // namespace
