/*
 * Switches continuous multi-axis work on and off. OnCommand sets the shared flags and the
 * control's machining mode, and the later calls ask the control for the switches of that new mode.
 * It therefore has to run before GetRedirect, which also uses up the pending axis move that
 * OnCommand may leave.
 */
#include "engine/processing/commands/corBlockMultiaxis.h"

#include "engine/processing/commands/corRedirectChain.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"
#include "engine/processing/positioning/corWorkplaneAxisTurn.h"

namespace {

// Sets an "ON"/"OFF" switch as the control's answer asks.
void Follow(int answer, const utlSafePointer<corRegBase>& reg) {
  // Any other answer leaves the register as it stands.
  if (answer == corAutoCoordCtrl::kSwitchOff) reg->SetString(u"OFF");
  else if (answer == corAutoCoordCtrl::kSwitchOn)
    reg->SetString(u"ON");
}

}  // namespace

corBlockMultiaxisSwitch::corBlockMultiaxisSwitch(utlSafePointer<corRegisterMap> registerMap,
                                                 utlSafePointer<corWordFormatMap> wordFormats,
                                                 utlSafePointer<corWPTransform> transform,
                                                 utlSafePointer<corSharedData> shared,
                                                 utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output),
      CoordCtrl(corFindAutoCoordCtrl(*registerMap)),
      Rtcp(registerMap->GetRegister(u"XP")),
      LengthCompensation(registerMap->GetRegister(u"TC")) {}

utlBstring corBlockMultiaxisSwitch::GetRedirect(const utlBstring& code) {
  utlBstring codes;
  if (corIsCoordCtrlEnabled(CoordCtrl) && CoordCtrl->LocalWorkplaneSwitch() == corAutoCoordCtrl::kSwitchOff)
    codes = corRedirectChain({corCode::kWorkplaneOff});
  if (ToolAxisMovePending != 0) {
    // Cleared as it is used, so that a later call does not put the same turn in front again.
    ToolAxisMovePending = 0;
    codes += corRedirectChain({corAxisTurnCode(*RegisterMap, *SharedData)});
  }
  return codes + code;
}

void corBlockMultiaxisSwitch::BeforeEvaluate() {
  // Without an enabled control, XP and TC keep their values and the attach point is untouched.
  if (!corIsCoordCtrlEnabled(CoordCtrl)) return;
  Follow(CoordCtrl->RtcpSwitch(), Rtcp);
  Follow(CoordCtrl->LengthCompensationSwitch(), LengthCompensation);
  CoordCtrl->SetAttachPoint(0);
}

void corBlockMultiaxisON::OnCommand() {
  SharedData->MultiaxisOn = true;
  SharedData->MultiaxisUsed = true;
  // Needed with or without a control, so it stands outside the null check below.
  corUndoTurnForContinuousWork(*RegisterMap, *SharedData);
  if (CoordCtrl) CoordCtrl->SetMachiningMode(corAutoCoordCtrl::kContinuous);
}

void corBlockMultiaxisOFF::OnCommand() {
  // MultiaxisUsed stays: the job remains a multi-axis one (3+2 from now on).
  const bool wasContinuous = SharedData->MultiaxisOn;
  // Cleared only after it was read: a further MF in 3+2 work must not turn the tool again.
  SharedData->MultiaxisOn = false;
  if (!CoordCtrl) return;
  CoordCtrl->SetMachiningMode(corAutoCoordCtrl::kThreePlusTwo);
  // The workplane read during continuous work is the one 3+2 work cuts
  // along from here: the tool leaves the last continuous move's axis.
  if (wasContinuous && corTurnOntoWorkplaneAxis(*RegisterMap, *WPTransform, *SharedData) == corAxisTurn::kMoveFirst)
    ToolAxisMovePending = 1;
}
