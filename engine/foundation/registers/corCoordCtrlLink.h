#pragma once
// What the engine foundation needs of the automatic coordinate control that
// the register map owns: whenever the map creates its built-in registers
// anew, the control is put back and linked to its six switch registers; the
// multi-axis update and the workplane transform ask it for the attach point,
// the machining mode and the tool-length offset. The control itself lives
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

  // 0 derives the machining mode from the shared state; 2 is "3+2".
  virtual void SetMachiningMode(int code) = 0;
  // 0 derives the attach point anew; another code is the attach action.
  virtual void SetAttachPoint(int code) = 0;
  // Moves the point (x, y, z) in place by the tool length where the engine
  // compensates it.
  virtual void ApplyToolLengthOffset(double* point, const double* toolVector, double length) const = 0;
  // The transformer's output point: 1 tool tip, 3 pivot.
  virtual int DefaultAttachPoint() const = 0;
};
