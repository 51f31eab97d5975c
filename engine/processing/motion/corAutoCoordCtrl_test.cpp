/*
 * Runs the automatic coordinate control against real registers: the fixture links six of them to
 * one control, and the tests put labels into the switches, call the control and read back texts,
 * answers and messages. Most tests walk a table of rows on the same fixture object, so the
 * registers, the shared state and the machining mode carry over from row to row unless a row sets
 * them. The last test leaves the fixture and lets a register map own and link the control.
 */
#include "engine/processing/motion/corAutoCoordCtrl.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using Output = qvtest::RecordingOutputOf<corInfoOutput>;
using PerMode = corAutoCoordCtrl::PerMode;

// The second half of the output name while MW and XP both read OFF.
constexpr std::u16string_view kMachine = u" / Machine Workplane";

// The six registers as the register map creates them, linked to an ACC.
class AccTest : public ::testing::Test {
 protected:
  // The shared state is reset before any register is given a value. Each switch then starts at its
  // first label, so MW, XP and TC read OFF and MZ reads TOOL_TIP. OI is a string register because
  // it takes free names and not labels.
  AccTest() {
    shared.Reset();
    Labels(ta, {u"3AXIS", u"5AXIS", u"3+2"});
    for (corRegEnum* reg : {&mw, &xp, &tc}) Labels(*reg, {u"OFF", u"ON"});
    Labels(mz, {u"TOOL_TIP", u"PIVOT", u"GAUGE_FACE"});
    oi.DefineType(corRegBase::kString);
    acc.LinkRegisters(&ta, &mw, &xp, &tc, &mz, &oi);
  }

  // Adds the labels, then selects the first one; the list must not be empty, since its first
  // element is read unconditionally.
  static void Labels(corRegEnum& reg, std::initializer_list<const char16_t*> labels) {
    for (const char16_t* label : labels) reg.SetLabelValue(label, u"");
    reg.SetString(*labels.begin());
  }
  void Set(corRegEnum& reg, const char16_t* label) { reg.SetString(label); }
  std::u16string Text(corRegBase& reg) { return reg.GetString(0); }

  // shared and output stay ahead of the registers and the control, which take their addresses:
  // members are built in this order and destroyed in reverse.
  corSharedData shared;
  Output output;
  corRegEnum ta{u"TA", &shared, &output};
  corRegContrModel mw{u"MW", &shared, &output};
  corRegContrModel xp{u"XP", &shared, &output};
  corRegContrModel tc{u"TC", &shared, &output};
  corRegContrModel mz{u"MZ", &shared, &output};
  corRegister oi{u"OI", &shared, &output};
  corAutoCoordCtrl acc{&shared, &output};
};

TEST_F(AccTest, ConfigureNamesEachModeAndItsAttachPoint) {
  const struct {
    const char* what;
    int attachPointSetting;
    PerMode local, rtcp, compensation;
    // The same setting is named differently per mode: with all flags off, 3 reads Gauge Face in
    // 3-axis mode but Pivot in the other two, and 1 reads Tool Tip in 3-axis mode but Undefined
    // elsewhere.
    std::u16string names[3];
    // Code 1 goes with a local or RTCP flag for that mode, 3 with neither. In the first row mode 1
    // has only compensation, so its name says Tool Tip while its code stays 3.
    int codes[3];
  } cases[] = {
      {"switches per mode",
       3,
       {0, 1, 0},
       {0, 0, 1},
       {1, 0, 0},
       {u"Tool Tip / Machine Workplane", u"Tool Tip / Local Workplane", u"Tool Tip / Model Workplane"},
       {3, 1, 1}},
      {"all off, pivot",
       3,
       {},
       {},
       {},
       {u"Gauge Face / Machine Workplane", u"Pivot / Machine Workplane", u"Pivot / Machine Workplane"},
       {3, 3, 3}},
      {"all off, tool tip",
       1,
       {},
       {},
       {},
       {u"Tool Tip / Machine Workplane", u"Undefined / Machine Workplane", u"Undefined / Machine Workplane"},
       {3, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    acc.AttachPointSetting = c.attachPointSetting;
    // Cleared for each row, so that the check below sees a flag raised by this Configure and not
    // one left by the row before.
    shared.ControllerModelChanged = false;
    acc.Configure(1, 2, c.local, c.rtcp, c.compensation);
    EXPECT_EQ(acc.IsEnabled(), 1);
    EXPECT_EQ(acc.GetPreset(), 2);
    EXPECT_EQ(acc.GetMachiningMode(), 0);
    EXPECT_TRUE(shared.ControllerModelChanged);  // the switches were given their text again
    for (int mode = 1; mode <= 3; ++mode) {
      EXPECT_EQ(acc.GetDisplayName(mode), c.names[mode - 1]) << mode;
      EXPECT_EQ(acc.GetAttachCode(mode), c.codes[mode - 1]) << mode;
    }
  }
  EXPECT_EQ(acc.GetAttachCode(0), 0);
  EXPECT_EQ(acc.GetDisplayName(4), u"");
}

TEST_F(AccTest, SwitchingOffKeepsTheSettings) {
  acc.Configure(1, 1, {0, 1, 0}, {}, {});
  acc.SetMachiningMode(2);
  // Preset 4 and the empty flags must be ignored because enabled is 0: preset 1 and the old name
  // survive, while the machining mode does fall back to 0.
  acc.Configure(0, 4, {}, {}, {});
  EXPECT_EQ(acc.IsEnabled(), 0);
  EXPECT_EQ(acc.GetMachiningMode(), 0);
  EXPECT_EQ(acc.GetPreset(), 1);
  EXPECT_EQ(acc.GetDisplayName(2), u"Tool Tip / Local Workplane");

  acc.Reset();
  // A valid mode without a configuration reads Undefined; the empty name is kept for modes outside
  // 1 to 3.
  EXPECT_EQ(acc.GetDisplayName(2), u"Undefined");
  EXPECT_EQ(acc.GetAttachCode(2), 0);
  EXPECT_EQ(acc.GetPreset(), 1);  // kept by a reset
}

TEST_F(AccTest, MachiningModeFromTheSharedState) {
  const struct {
    // MultiaxisUsed decides first: the last row has MultiaxisOn set but still gives 3-axis. Only
    // with it set does MultiaxisOn choose 3 over 2.
    int used, on, mode;
    std::u16string ta;
  } cases[] = {{1, 0, 2, u"3+2"}, {1, 1, 3, u"5AXIS"}, {0, 1, 1, u"3AXIS"}};
  // The 3-axis row must stay last, since the check after the loop expects TA to hold its text
  // still.
  for (const auto& c : cases) {
    shared.MultiaxisUsed = c.used;
    shared.MultiaxisOn = c.on;
    acc.SetMachiningMode(0);
    EXPECT_EQ(acc.GetMachiningMode(), c.mode);
    EXPECT_EQ(Text(ta), c.ta);
  }
  acc.SetMachiningMode(7);  // no such mode: TA stays
  EXPECT_EQ(acc.GetMachiningMode(), 7);
  EXPECT_EQ(Text(ta), u"3AXIS");
  EXPECT_EQ(acc.LocalWorkplaneSwitch(), corAutoCoordCtrl::kSwitchStays);  // and no index beyond the modes
}

TEST_F(AccTest, SwitchAnswersFollowTheModeFlags) {
  // Each switch is asked for by one mode only: MW by 3+2, XP by continuous and TC by 3-axis.
  acc.Configure(1, 0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  const struct {
    int mode;
    const char16_t* mw;
    // 2 is on, 1 stays, 3 is off. Mode 2 wants MW, so OFF gives 2 and ON gives 1; mode 1 does not,
    // so ON gives 3. The last row passes 0 and lets the control derive a mode, which must not be
    // the one that wants MW.
    int answer;
  } local[] = {{2, u"OFF", 2}, {2, u"ON", 1}, {1, u"ON", 3}, {1, u"OFF", 1}, {0, u"ON", 3}};
  for (const auto& c : local) {
    acc.SetMachiningMode(c.mode);
    Set(mw, c.mw);
    EXPECT_EQ(acc.LocalWorkplaneSwitch(), c.answer) << c.mode;
  }
  acc.SetMachiningMode(3);
  EXPECT_EQ(acc.RtcpSwitch(), corAutoCoordCtrl::kSwitchOn);
  // TC reads OFF and mode 3 does not ask for it, so nothing has to change; in mode 1 the same OFF
  // gives the answer on.
  EXPECT_EQ(acc.LengthCompensationSwitch(), corAutoCoordCtrl::kSwitchStays);
  acc.SetMachiningMode(1);
  Set(xp, u"ON");
  EXPECT_EQ(acc.RtcpSwitch(), corAutoCoordCtrl::kSwitchOff);
  EXPECT_EQ(acc.LengthCompensationSwitch(), corAutoCoordCtrl::kSwitchOn);
}

TEST_F(AccTest, ToolAxisTilt) {
  const struct {
    int mode;
    const char16_t* mw;
    // Continuous counts as tilted even with MW ON, 3+2 only while MW is OFF.
    int tilted;
  } cases[] = {{3, u"ON", 1}, {2, u"OFF", 1}, {2, u"ON", 0}, {1, u"OFF", 0}, {0, u"OFF", 0}};
  for (const auto& c : cases) {
    // 0 would make the control derive a mode from the shared state, so the row without a mode
    // passes 9, which matches none.
    acc.SetMachiningMode(c.mode == 0 ? 9 : c.mode);
    Set(mw, c.mw);
    EXPECT_EQ(acc.IsToolAxisTilted(), c.tilted) << c.mode;
  }
}

TEST_F(AccTest, AttachPointWhenEnabled) {
  acc.Configure(1, 0, {0, 1, 0}, {}, {});
  // MZ starts at TOOL_TIP, the label expected below; without this change the check would pass even
  // if nothing were derived.
  Set(mz, u"PIVOT");
  acc.SetMachiningMode(2);
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(mz), u"TOOL_TIP");
  EXPECT_EQ(Text(oi), u"Tool Tip / Local Workplane");

  // Without a machining mode: MZ stays, OI names the 3-axis system.
  acc.Configure(1, 0, {0, 1, 0}, {}, {});
  Set(mz, u"PIVOT");
  // Configure has just put the machining mode back to 0, and no mode is set before this call.
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(mz), u"PIVOT");
  EXPECT_EQ(Text(oi), u"Gauge Face / Machine Workplane");

  // A code other than 0 is the action itself.
  acc.SetAttachPoint(corAutoCoordCtrl::kSetGaugeFace);
  // As an action 3 selects the gauge face, whereas as an attach point 3 is the pivot; the two
  // enums must not be mixed.
  EXPECT_EQ(Text(mz), u"GAUGE_FACE");
}

TEST_F(AccTest, AttachPointWhenOffFollowsTheSwitches) {
  const struct {
    const char* what;
    int used, setting;
    const char16_t *xp, *tc;
    // MZ and OI need not agree: in the second row MZ goes to PIVOT while OI says Gauge Face, and
    // TC ON changes only the name, to Tool Tip.
    std::u16string mz, oi;
  } cases[] = {
      {"3+2 job, pivot setting", 1, 3, u"OFF", u"OFF", u"PIVOT", u"Pivot"},
      {"3-axis job, gauge face", 0, 2, u"OFF", u"OFF", u"PIVOT", u"Gauge Face"},
      {"3-axis job, compensation", 0, 2, u"OFF", u"ON", u"PIVOT", u"Tool Tip"},
      {"RTCP on", 1, 3, u"ON", u"OFF", u"TOOL_TIP", u"Tool Tip / Model Workplane"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shared.MultiaxisUsed = c.used;
    acc.AttachPointSetting = c.setting;
    Set(xp, c.xp);
    Set(tc, c.tc);
    // Put back for each row, so that the rows expecting PIVOT show a real change.
    Set(mz, u"TOOL_TIP");
    acc.SetAttachPoint(0);
    EXPECT_EQ(Text(mz), c.mz);
    // The view makes this compare the text and not two pointers. The RTCP row already carries its
    // own workplane in the name.
    const std::u16string expected = c.xp == std::u16string_view(u"ON") ? c.oi : c.oi + std::u16string(kMachine);
    EXPECT_EQ(Text(oi), expected);
  }
  // XP is still ON from the last row, which is what makes the tool tip the default.
  EXPECT_EQ(acc.DefaultAttachPoint(), corAutoCoordCtrl::kToolTip);
}

// Repeated derivations with nothing changed are passed over; a change of any
// input, including a text put into MZ or OI from outside, derives anew.
TEST_F(AccTest, AttachPointIsDerivedAgainWhenAnInputChanges) {
  acc.AttachPointSetting = 3;
  shared.MultiaxisUsed = true;
  acc.SetAttachPoint(0);
  // The first call changed MZ and OI, so only this second one, which changes nothing, can be kept
  // as settled. The changes below must each break that.
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(mz), u"PIVOT");
  EXPECT_EQ(Text(oi), u"Pivot / Machine Workplane");

  oi.SetString(u"set by a script");
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(oi), u"Pivot / Machine Workplane");

  Set(mz, u"GAUGE_FACE");
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(mz), u"PIVOT");

  Set(xp, u"ON");
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(mz), u"TOOL_TIP");
  EXPECT_EQ(Text(oi), u"Tool Tip / Model Workplane");

  Set(xp, u"OFF");
  shared.MultiaxisUsed = false;
  acc.AttachPointSetting = 2;
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(mz), u"PIVOT");
  EXPECT_EQ(Text(oi), u"Gauge Face / Machine Workplane");

  // A machining mode of the enabled control names its own system.
  acc.Configure(1, 0, {0, 1, 0}, {}, {});
  acc.SetMachiningMode(corAutoCoordCtrl::kThreePlusTwo);
  acc.SetAttachPoint(0);
  EXPECT_EQ(Text(mz), u"TOOL_TIP");
  EXPECT_EQ(Text(oi), u"Tool Tip / Local Workplane");
  acc.SetMachiningMode(corAutoCoordCtrl::kThreeAxis);
  acc.SetAttachPoint(0);
  // The 3-axis mode has no local flag in this configuration, so MZ leaves the tool tip again.
  EXPECT_EQ(Text(mz), u"PIVOT");
}

// A derivation that changes nothing still reads the switches it would
// read: a pending output of each becomes its last output, as a full
// derivation's read makes it, and a switch it does not read keeps its own.
TEST_F(AccTest, ARepeatedDerivationCommitsTheOutputsOfTheSwitchesItReads) {
  // Only the pending mark is wanted, so the expected failure is swallowed; an exception of another
  // type would still fail the test.
  const auto markPending = [](corRegBase& reg) {
    try {
      reg.GetRealForOutput(0);  // marks the output, then fails to read a label as a number
    } catch (const utlReportedError&) {
    }
  };
  const struct {
    const char* name;
    bool enabled;
    int mode;
    // The switches a settled derivation must still read: all four while the control is off, since
    // they decide the result; MZ alone once the mode decides; none without a mode, when MZ is left
    // as it is.
    std::vector<corRegEnum*> read;
  } cases[] = {
      {"off", false, corAutoCoordCtrl::kThreeAxis, {&mz, &mw, &xp, &tc}},
      {"on, known mode", true, corAutoCoordCtrl::kThreeAxis, {&mz}},
      {"on, no mode", true, corAutoCoordCtrl::kNoMode, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each switch's last output differs from the value it takes next.
    for (corRegEnum* reg : {&mw, &xp, &tc}) {
      Set(*reg, u"OFF");
      reg->GetStringForOutput();
      Set(*reg, u"ON");
    }
    // Without a mode MZ stays at GAUGE_FACE, equal to its last output, so a missing read cannot be
    // told there; the check below leaves that value out.
    Set(mz, u"GAUGE_FACE");
    mz.GetStringForOutput();
    acc.Configure(c.enabled ? 1 : 0, 0, {}, {}, {});
    // Set after Configure, which clears the mode. The row without a mode skips the call, because
    // passing 0 would derive one.
    if (c.mode != corAutoCoordCtrl::kNoMode) acc.SetMachiningMode(c.mode);
    acc.SetAttachPoint(0);
    acc.SetAttachPoint(0);  // settled: the next one changes nothing
    std::vector<std::u16string> values;
    for (corRegEnum* reg : {&mz, &mw, &xp, &tc}) {
      values.push_back(Text(*reg));  // nothing pending yet: this read commits nothing
      markPending(*reg);
    }
    acc.SetAttachPoint(0);
    // Pairs values with registers by position, so this loop must list them in the same order as
    // the one that filled values.
    std::size_t i = 0;
    for (corRegEnum* reg : {&mz, &mw, &xp, &tc}) {
      const bool read = std::find(c.read.begin(), c.read.end(), reg) != c.read.end();
      const std::u16string& value = values[i++];
      if (read) {
        EXPECT_EQ(reg->GetPrevString(), value) << reg->GetId().ToUtf8();
      }
      // An unread switch keeps its last output where it differs from the value.
      if (!read && value != u"GAUGE_FACE") {
        EXPECT_NE(reg->GetPrevString(), value) << reg->GetId().ToUtf8();
      }
      Text(*reg);  // its own read commits it
      EXPECT_EQ(reg->GetPrevString(), value) << reg->GetId().ToUtf8();
    }
  }
}

TEST_F(AccTest, SwitchChecksWarnOncePerReset) {
  Set(xp, u"ON");
  Set(mw, u"ON");
  Set(tc, u"ON");
  acc.AttachPointSetting = 1;
  acc.HeadRotaryAxes = 2;
  for (int move = 0; move < 3; ++move) acc.CheckSwitches();
  // Three checks file each warning once. 14 is absent while MW is ON, though HeadRotaryAxes is
  // already 2, and comes only when MW goes OFF below.
  EXPECT_EQ(output.MessageNumbers(), (std::vector<int>{13, 15}));
  EXPECT_EQ(output.messages[1].args, std::vector<std::u16string>{u"TC"});

  Set(mw, u"OFF");
  acc.CheckSwitches();
  acc.CheckSwitches();
  EXPECT_EQ(output.MessageNumbers(), (std::vector<int>{13, 15, 14}));

  acc.Reset();
  // Reset dropped the links, so the check needs them again. The registers kept their texts, so XP
  // and TC are still ON.
  acc.LinkRegisters(&ta, &mw, &xp, &tc, &mz, &oi);
  Set(mw, u"ON");
  acc.CheckSwitches();
  EXPECT_EQ(output.MessageNumbers(), (std::vector<int>{13, 15, 14, 13, 15}));
  for (const auto& m : output.messages) EXPECT_EQ(m.flagOrKind, utlInfoOutput::kWarningKind);
}

TEST_F(AccTest, LocalWorkplaneInContinuousMultiaxisStopsTheRun) {
  shared.MultiaxisUsed = true;
  shared.MultiaxisOn = true;
  Set(mw, u"ON");
  // No machining mode was set: the two shared flags alone make the job continuous. The error is
  // raised in place of the warnings, so no message is filed.
  const auto report = qvtest::ExpectRaised(output, 54, [&] { acc.CheckSwitches(); });
  EXPECT_EQ(report.flagOrKind, 0);
  EXPECT_TRUE(output.messages.empty());
}

TEST_F(AccTest, ToolLengthOffset) {
  const struct {
    const char* what;
    const char16_t *tc, *xp, *mw;
    int setting;
    double vector[3];
    double moved[3];
  } cases[] = {
      {"along Z", u"ON", u"OFF", u"OFF", 2, {0, 0, 1}, {0, 0, 50}},
      {"along the tool in a local workplane", u"ON", u"OFF", u"ON", 2, {1, 0, 0}, {-50, 0, 100}},
      {"tool tip compensates already", u"ON", u"OFF", u"OFF", 1, {0, 0, 1}, {0, 0, 100}},
      {"RTCP compensates", u"ON", u"ON", u"OFF", 2, {0, 0, 1}, {0, 0, 100}},
      {"compensation off", u"OFF", u"OFF", u"OFF", 2, {0, 0, 1}, {0, 0, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set(tc, c.tc);
    Set(xp, c.xp);
    Set(mw, c.mw);
    acc.AttachPointSetting = c.setting;
    // With length 50, the first row takes Z from 100 to 50. In the second the tool lies along X,
    // so X goes from 0 to -50 and Z stays 100.
    double point[3] = {0, 0, 100};
    acc.ApplyToolLengthOffset(point, c.vector, 50);
    // Exact comparison holds here because all values are small whole numbers.
    EXPECT_EQ(std::vector<double>(point, point + 3), std::vector<double>(c.moved, c.moved + 3));
  }
}

// The register map owns the control and links it to its built-in switches,
// each time it creates them anew.
TEST(AccInRegisterMap, DrivesTheMapsCurrentSwitches) {
  corSharedData shared;
  shared.Reset();
  Output output;
  auto* acc = new corAutoCoordCtrl(&shared, &output);
  // The map takes ownership, so acc is usable only as long as the map lives.
  corRegisterMap map(&shared, &output, utlSmartPtr<corCoordCtrlLink>(acc));
  // The second round meets the registers that map.Reset created; a control still linked to the old
  // ones would leave the new TA and MZ unchanged.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    acc->SetMachiningMode(corAutoCoordCtrl::kContinuous);
    EXPECT_EQ(map.GetRegister(u"TA")->GetString(0), u"5AXIS");
    map.GetRegister(u"XP")->SetString(u"ON");
    EXPECT_EQ(acc->DefaultAttachPoint(), corAutoCoordCtrl::kToolTip);
    acc->SetAttachPoint(corAutoCoordCtrl::kSetPivot);
    EXPECT_EQ(map.GetRegister(u"MZ")->GetString(0), u"PIVOT");
    map.Reset();
    EXPECT_EQ(acc->GetMachiningMode(), corAutoCoordCtrl::kNoMode);
    EXPECT_EQ(acc->DefaultAttachPoint(), corAutoCoordCtrl::kPivot);  // the new XP reads OFF
  }
  EXPECT_TRUE(output.errors.empty());
}

}  // namespace
