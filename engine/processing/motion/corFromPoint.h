#pragma once
// The from point (XF YF ZF, IF JF KF). Positioning the transformer there
// writes the machine's answer back into those registers, for the blocks that
// print it; the point as the toolpath gave it is kept in the shared state,
// so that the next positioning at the from point (the first toolpath start
// after FR, or FR after it) aims at the same point, whatever the order of
// the commands before the first move.
#include "engine/foundation/registers/corPositioningWay.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlInfoOutput.h"

// Puts the from point as the toolpath gave it into XF..KF: the registers'
// values when the input gave them since the point was last taken, else the
// kept point. A from point given without a tool axis (a 3-axis FROM) stands
// along the workplane's z axis, the axis its toolpath cuts along. False when
// this run has no from point (none given, none kept); the registers then
// stay as they are.
bool corTakeFromPoint(corSharedData& shared, const corRegisterMap::PointRegisters& point,
                      const corRegisterMap::PointRegisters& vector);

// kFromPointGiven for XF YF ZF, kFromAxisGiven for IF JF KF, else 0.
int corFromPointParamKind(std::u16string_view name);

// Positions the transformer at the from point where the machine stands
// (reset, no block goes there): MoveMultiaxis(1, point, vector, 1, 1). A
// point beyond an axis's travel (the transformer's errors 229 and 232) is
// where the machine never goes: false, with nothing left reported, and the
// machine starts where it stands; the moves are checked where they go. Any
// other failure raises as MoveMultiaxis does.
bool corStandAtFromPoint(corRegisterMap& registers, utlInfoOutput& output, const corRegisterMap::PointRegisters& point,
                         const corRegisterMap::PointRegisters& vector);

// Where the from-position block (FR) puts the transformer: onto a 3+2
// turn's pose or the program's first move's start (the positioning
// state's TurnPose) when it runs for a way, else at the from point as the
// toolpath gave it (into XF..KF). `way`: the block writes a way there,
// onto `next`; without one the machine stands there, the turn made at once.
struct corFromPosition {
  bool way = false;
  corCamNext next;
};
corFromPosition corTakeFromPosition(corRegisterMap& registers, corSharedData& shared, utlInfoOutput& output,
                                    const corRegisterMap::PointRegisters& point,
                                    const corRegisterMap::PointRegisters& vector);
