/*
 * Carries out the workplane commands by changing the workplane transform and register MW. For OW,
 * OnCommand takes the workplane and checks the tool axis against it, then GetRedirect lists the
 * codes to run, so it must come second. ToolAxisMovePending carries the result of that check
 * between them. WN and WF leave their state in MW, which a later OW reads.
 */
#include "engine/processing/commands/corBlockWorkplane.h"

#include "engine/processing/commands/corRedirectChain.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"
#include "engine/processing/motion/corBlockTransformer.h"
#include "engine/processing/positioning/corWorkplaneAxisTurn.h"

corBlockWorkplane::corBlockWorkplane(utlSafePointer<corRegisterMap> registerMap,
                                     utlSafePointer<corWordFormatMap> wordFormats,
                                     utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                                     utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output),
      CoordCtrl(corFindAutoCoordCtrl(*registerMap)) {}

void corBlockWorkplane::OnCommand() {
  // A workplane that OW brought itself holds from here on (the toolpath
  // start took one given there): the tool axis of 3+2 work follows it.
  if (SharedData->ProcessingMode == corProcessingMode::kPreview || WPTransform->WorkplaneRegistersChanged())
    WPTransform->SetWorkplane();
  corEnterThreePlusTwoWork(*RegisterMap, *SharedData, CoordCtrl);
  // Without a coordinate control there is no machining mode to ask, so the tool axis stays as it
  // is.
  if (!CoordCtrl) return;
  const int mode = CoordCtrl->GetMachiningMode();
  if (!corWorkplaneChecksToolAxis(*SharedData, mode == corAutoCoordCtrl::kThreePlusTwo,
                                  mode == corAutoCoordCtrl::kContinuous))
    return;
  if (corTurnOntoWorkplaneAxis(*RegisterMap, *WPTransform, *SharedData) == corAxisTurn::kMoveFirst)
    ToolAxisMovePending = 1;  // the move goes in front of the workplane (GetRedirect)
}

utlBstring corBlockWorkplane::GetRedirect(const utlBstring& code) {
  utlBstring codes;
  // With the control enabled, MW at ON and a move pending, the list is WF, the move's code, then
  // OW.
  if (corIsCoordCtrlEnabled(CoordCtrl) && RegisterMap->GetRegister(u"MW")->GetString(0) == u"ON")
    codes = corRedirectChain({corCode::kWorkplaneOff});
  if (ToolAxisMovePending != 0) {
    // Cleared once used, or the next OW would write the move again without a turn.
    ToolAxisMovePending = 0;
    codes += corRedirectChain({corAxisTurnCode(*RegisterMap, *SharedData)});
  }
  return codes + code;
}

void corBlockWorkplane::BeforeEvaluate() {
  if (!RegisterMap->Transformer) corRaiseNoTransformer(*InfoOutput);
  if (!corIsCoordCtrlEnabled(CoordCtrl)) WPTransform->TransformMove(corWPTransform::kConvertInPlace);
}

void corBlockWorkplaneON::OnCommand() {
  RegisterMap->GetRegister(u"MW")->SetString(u"ON");
  // Outside preview, WN keeps the workplane already set.
  if (SharedData->ProcessingMode == corProcessingMode::kPreview) WPTransform->SetWorkplane();
  WPTransform->TransformMove(corWPTransform::kConvertInPlace);
}

void corBlockWorkplaneOFF::OnCommand() {
  RegisterMap->GetRegister(u"MW")->SetString(u"OFF");
  WPTransform->TransformAll(1);
}
