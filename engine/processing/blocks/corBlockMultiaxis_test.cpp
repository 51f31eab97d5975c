/*
 * Checks what the commands MN and MF do to the shared flags, the machining mode and the switches
 * of the coordinate control, and which redirect they ask for. Each case starts from a new
 * BlockEngine, and Configure decides whether the control takes part.
 */
#include "engine/processing/blocks/corBlockMultiaxis.h"

#include <gtest/gtest.h>

#include "engine/processing/blocks/testing/BlockEngine.h"

namespace {

using qvtest::BlockEngine;

utlBstring Label(BlockEngine& e, const char16_t* id) { return e.Register(id)->GetString(0); }

TEST(corBlockMultiaxis, OnAndOffSwitchTheMachiningMode) {
  BlockEngine e;
  e.Command(u"MN");
  EXPECT_EQ(e.shared.MultiaxisOn, 1);
  EXPECT_EQ(e.shared.MultiaxisUsed, 1);
  EXPECT_EQ(Label(e, u"TA"), u"5AXIS");
  e.Command(u"MF");
  EXPECT_EQ(e.shared.MultiaxisOn, 0);
  // MF leaves this at 1, so it still tells that MN ran earlier.
  EXPECT_EQ(e.shared.MultiaxisUsed, 1);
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
    // The redirect is asked for without running the command, so the mode is still 3+2 for MN as
    // well.
    EXPECT_EQ(e.blocks.Find(c.code)->GetRedirect(c.code), c.codes);
  }
}

TEST(corBlockMultiaxis, SetRtcpAndLengthCompensationForTheNewMode) {
  BlockEngine e;
  // Continuous multi-axis: RTCP on, compensation off; 3+2: the reverse.
  e.coordCtrl->Configure(1, 0, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  // TC starts at ON, so that the change to OFF under MN can be seen.
  e.Register(u"TC")->SetString(u"ON");
  e.Command(u"MN");
  EXPECT_EQ(Label(e, u"XP"), u"ON");
  EXPECT_EQ(Label(e, u"TC"), u"OFF");
  e.Command(u"MF");
  EXPECT_EQ(Label(e, u"XP"), u"OFF");
  EXPECT_EQ(Label(e, u"TC"), u"ON");
  EXPECT_EQ(Label(e, u"OI"), e.coordCtrl->GetDisplayName(corAutoCoordCtrl::kThreePlusTwo));
}

TEST(corBlockMultiaxis, LeaveTheSwitchesAloneWithoutTheControl) {
  BlockEngine e;
  // Configure is not called here. TC is set to ON so that an unwanted switch to OFF would show.
  e.Register(u"TC")->SetString(u"ON");
  e.Command(u"MN");
  EXPECT_EQ(Label(e, u"XP"), u"OFF");
  EXPECT_EQ(Label(e, u"TC"), u"ON");
}

}  // namespace
