#pragma once
// The automatic coordinate control as the blocks reach it: the register map
// owns it (through the foundation's narrow link) and keeps it for the map's
// lifetime, so a block finds it once, when it is made.
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/processing/motion/corAutoCoordCtrl.h"

// Null when the map has no control of this kind (test set-ups without one).
inline corAutoCoordCtrl* corFindAutoCoordCtrl(corRegisterMap& registers) {
  return dynamic_cast<corAutoCoordCtrl*>(registers.AutoCoordCtrl());
}

// Whether the control is there and switched on by the option file.
inline bool corIsCoordCtrlEnabled(const corAutoCoordCtrl* control) {
  return (control != nullptr) && (control->IsEnabled() != 0);
}
