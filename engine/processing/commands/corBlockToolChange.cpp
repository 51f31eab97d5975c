/*
 * Carries a new tool into the engine's state: its length and diameter set DL and the angular
 * tolerance, an active local workplane is switched off ahead of the change, and the planner is
 * told to leave the next positioning unlinearised.
 */
#include "engine/processing/commands/corBlockToolChange.h"

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/processing/commands/corRedirectChain.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"
#include "engine/processing/motion/corBlockTransformer.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWorkplaneAxisTurn.h"

void corBlockToolChange::OnCommand() {
  corRegisterMap& registers = *RegisterMap;
  const double toolLength = registers.GetRegister(u"TL")->GetReal(0);
  corRegBase& lengthOut = *registers.GetRegister(u"DL");
  lengthOut.SetReal(toolLength, lengthOut.GetDecimals(), 0);
  const double further = registers.GetRegister(u"SQ")->GetReal(0);
  // SQ replaces TL only from matSmallestTolerance up: TL 100 with SQ 250 reaches 250, with SQ 0 it
  // reaches 100.
  const double reach = further >= matSmallestTolerance ? further : toolLength;
  const double radius = registers.GetRegister(u"TD")->GetReal(0) * 0.5;
  corRequireTolerances(registers, *InfoOutput).SetAngularFromReach(reach, radius);
  corToolChangedWherePlaced(registers, *SharedData);
}

utlBstring corBlockToolChange::GetRedirect(const utlBstring& code) {
  // Both conditions must hold; once MW is no longer ON, a further tool change keeps its plain
  // code.
  if (corIsCoordCtrlEnabled(corFindAutoCoordCtrl(*RegisterMap)) &&
      RegisterMap->GetRegister(u"MW")->GetString(0) == u"ON")
    return corRedirectChain({corCode::kWorkplaneOff}, code);
  return code;
}

utlBstring corBlockToolChange::BeginOutput() {
  if (SharedData->MultiaxisLinearization != 0)
    corPositioningPlanner(SharedData->Positioning).NextPositionUnlinearised();
  return corBlockBase::BeginOutput();
}
