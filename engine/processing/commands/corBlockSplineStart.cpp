/*
 * Chooses between spline and linear motion at a spline start: the SM setting and the tool axis
 * decide, and MM carries the result as SPL or LIN.
 */
#include "engine/processing/commands/corBlockSplineStart.h"

#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/motion/corBlockMachine.h"

bool corSplinesAvailable(corRegisterMap& registers, corInfoOutput& output) {
  const std::int32_t setting = registers.GetRegister(u"SM")->GetLong();
  const corAutoCoordCtrl* control = corFindAutoCoordCtrl(registers);
  // The tilt is tested before the setting counts, so a tilted axis gives the message even where SM
  // is 0. Without a control the setting alone decides.
  if (control && (control->IsToolAxisTilted() != 0)) {
    output.Message(0x4000, 2, u"Splines are not available in continuous Multi-Axis. Linearised moves used instead");
    return false;
  }
  return setting != 0;
}

void corBlockSplineStart::BeforeEvaluate() {
  corRegBase& motion = *RegisterMap->GetRegister(u"MM");
  // A spline is a cut: after a rapid, F takes back its cutting feed.
  if (corRegRate* feed = RegisterMap->Feed()) feed->LeaveRapid();
  if (!corSplinesAvailable(*RegisterMap, *InfoOutput)) {
    motion.SetString(u"LIN");
    return;
  }
  motion.SetString(u"SPL");
  SharedData->SplineStarted = true;
}
