/*
 * Ends a cycle by putting back the workplane saved at its start and listing the codes to run
 * before its own; with no workplane open the code passes unchanged.
 */
#include "engine/processing/commands/corBlockFinishCycle.h"

#include "engine/processing/commands/corRedirectChain.h"

utlBstring corBlockFinishCycle::GetRedirect(const utlBstring& code) {
  corSharedData& shared = *SharedData;
  if (!shared.CycleWorkplaneOpen) return code;
  // Cleared at once, so a repeated cycle end returns its own code alone.
  shared.CycleWorkplaneOpen = false;
  shared.CurrentWorkplane.Reset();
  shared.CurrentWorkplane.Assign(shared.SavedWorkplane);
  WPTransform->StoreWorkplaneOutput(shared.CurrentWorkplane);
  return corRedirectChain({corCode::kWorkplaneOff, corCode::kWorkplane, corCode::kMultiaxisOn}, code);
}

void corBlockFinishCycle::AfterEvaluate() { RegisterMap->GetRegister(u"SJ")->SetString(u"NONE"); }
