#pragma once
// What the arc, cycle and probing blocks ask of the machine beyond the move
// itself: the registers' values as they read and write them, and how a
// direction lies against an axis of the transformer's kinematic chain.
#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"

// The unrounded value (which 0: global, 1: local for a coordinate).
inline double corRawValue(corRegBase& reg, int which = 0) { return *reg.GetRawRealRef(which); }
// Assigns with the register's own decimal places.
inline void corSetOwn(corRegBase& reg, double value, int which = 0) { reg.SetReal(value, reg.GetDecimals(), which); }
// The decimal places of the register's word format for the current units.
inline int corFormatDecimals(corWordFormatMap& formats, corRegBase& reg) {
  return formats.GetFormat(reg.GetFormatIndex()).GetDecPlaces();
}

// The linked transformer's chain with every joint's world position up to
// date. A failing transformer files its message and raises
// utlReportedError(kByCallee).
mtkKinematicChain& corUpdatedChain(corRegisterMap& registers, corInfoOutput& output);
// angular × parallelFactor of the engine's current tolerances.
double corParallelTolerance(corRegisterMap& registers, corInfoOutput& output);

// How a direction lies against a joint's axis.
enum corAxisAlignmentResult : int { corAxisAligned = 0, corAxisNotAligned = 1, corAxisNoJoint = -1 };
// Aligned when the direction is parallel or opposite to the named joint's
// world axis within `tolerance`; `flip` is then 1 when it points against
// it (or across it: a zero dot product).
int corAxisAlignment(const matVector3D& direction, const mtkKinematicChain& chain, const utlBstring& jointName,
                     double tolerance, int& flip);
