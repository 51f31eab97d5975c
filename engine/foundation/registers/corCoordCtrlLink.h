#pragma once
// What the register map needs of the automatic coordinate control that it
// owns: whenever the map creates its built-in registers anew, the control is
// put back and linked to its six switch registers. The control itself lives
// with the blocks (corAutoCoordCtrl); the engine builds it and hands it to
// the map, so the registers do not depend on the blocks.
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlSafePointer.h"

class corCoordCtrlLink {
 public:
  virtual ~corCoordCtrlLink() = default;

  virtual void Reset() = 0;
  virtual void LinkRegisters(utlSafePointer<corRegBase> ta, utlSafePointer<corRegBase> mw,
                             utlSafePointer<corRegBase> xp, utlSafePointer<corRegBase> tc,
                             utlSafePointer<corRegBase> mz, utlSafePointer<corRegBase> oi) = 0;
};
