#include "engine/processing/blocks/corBlockWorkplane.h"

#include "engine/processing/blocks/corBlockCoordCtrl.h"
#include "engine/processing/blocks/corBlockTransformer.h"
#include "engine/processing/blocks/corFromPoint.h"

namespace {

constexpr int kPreviewMode = 1;

}  // namespace

corBlockWorkplane::corBlockWorkplane(utlSafePointer<corRegisterMap> registerMap,
                                     utlSafePointer<corWordFormatMap> wordFormats,
                                     utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                                     utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output),
      CoordCtrl(corFindAutoCoordCtrl(*registerMap)) {}

void corBlockWorkplane::OnCommand() {
  // A workplane that OW brought itself holds from here on (the toolpath
  // start took one given there): the tool axis of 3+2 work follows it.
  if (SharedData->ProcessingMode == kPreviewMode || WPTransform->WorkplaneRegistersChanged())
    WPTransform->SetWorkplane();
  if (!CoordCtrl || CoordCtrl->GetMachiningMode() != corAutoCoordCtrl::kThreePlusTwo) return;
  // Before the first move the point registers hold no position of the tool:
  // a move there would go to a point that no record holds. The first move
  // brings its own tool axis.
  if (!SharedData->MoveMade) return;
  // A from point of this toolpath still to come brings the tool onto the
  // workplane's axis on its own way there.
  if (SharedData->FromWayDefined && (SharedData->FromPointInput & kFromPointGiven)) return;
  // The tool axis is checked, and corrected, where the tool stands: X Y Z
  // and IT JT KT hold the machine's answer of the last block.
  WPTransform->TakeToolPose();
  if (!WPTransform->CheckToolAxis()) return;
  if (SharedData->MultiaxisLinearization) {
    if (SharedData->FromWayDefined && RegisterMap->GetRegister(u"SR")->GetString(0) != u"PROBING") {
      const char16_t* const names[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};
      for (int k = 0; k < 6; ++k) SharedData->TurnPose[k] = *RegisterMap->GetRegister(names[k])->GetRawRealRef(0);
      // Where the machine stands the turn goes with the next move (the
      // processor runs it); after a tool change no way is written, and the
      // transformer turns at once.
      if (SharedData->MachinePlaced) {
        SharedData->TurnPending = 1;
        return;
      }
    }
    // The move goes in front of the workplane (GetRedirect).
    ToolAxisMovePending = 1;
    return;
  }
  // Without linearisation the machine turns onto the corrected axis at once.
  RegisterMap->MoveMultiaxis(1, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 0, 1);
  RegisterMap->RefreshMachineCoordinates();
  RegisterMap->BindMachineAxes();
}

utlBstring corBlockWorkplane::GetRedirect(const utlBstring& code) {
  utlBstring codes;
  if (corIsCoordCtrlEnabled(CoordCtrl) && RegisterMap->GetRegister(u"MW")->GetString(0) == u"ON") codes = u"WF_";
  if (ToolAxisMovePending) {
    ToolAxisMovePending = 0;
    if (RegisterMap->GetRegister(u"SR")->GetString(0) == u"PROBING") {
      codes += u"OS_";
    } else if (SharedData->FromWayDefined) {
      // Turned at the part, the tool would swing about the last point cut:
      // it turns on the way the option file writes onto a from point.
      SharedData->ReorientPending = 1;
      codes += u"FR_";
    } else {
      codes += u"LM_";
    }
  }
  return codes + code;
}

void corBlockWorkplane::BeforeEvaluate() {
  if (!RegisterMap->Transformer) corRaiseNoTransformer(*InfoOutput);
  if (!corIsCoordCtrlEnabled(CoordCtrl)) WPTransform->TransformMove(corWPTransform::kConvertInPlace);
}

void corBlockWorkplaneON::OnCommand() {
  RegisterMap->GetRegister(u"MW")->SetString(u"ON");
  if (SharedData->ProcessingMode == kPreviewMode) WPTransform->SetWorkplane();
  WPTransform->TransformMove(corWPTransform::kConvertInPlace);
}

void corBlockWorkplaneOFF::OnCommand() {
  RegisterMap->GetRegister(u"MW")->SetString(u"OFF");
  WPTransform->TransformAll(1);
}
