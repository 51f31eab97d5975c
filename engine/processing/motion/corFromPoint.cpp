#include "engine/processing/motion/corFromPoint.h"

#include <cstdlib>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWayOfCommand.h"
#include "engine/processing/positioning/corWorkplaneAxisTurn.h"

namespace {

// A from point without a tool axis of its own stands along the workplane's
// z axis as it is now: its workplane record may come after it.
void TakeWorkplaneAxis(corSharedData& shared, corRegBase* const (&registers)[6]) {
  matVector3D axis = shared.ReferenceToolAxis;
  if (axis.Length() < matZeroAxisLength) axis = matVector3D(0.0, 0.0, 1.0);
  const double along[3] = {axis.Component(0), axis.Component(1), axis.Component(2)};
  corPositioningPlanner(shared.Positioning).FromPointAlong(along);
  for (int k = 0; k < 3; ++k) registers[3 + k]->SetReal(along[k], registers[3 + k]->GetDecimals(), 0);
}

}  // namespace

bool corTakeFromPoint(corSharedData& shared, const corRegisterMap::PointRegisters& point,
                      const corRegisterMap::PointRegisters& vector) {
  corRegBase* const registers[6] = {point[0].get(),  point[1].get(),  point[2].get(),
                                    vector[0].get(), vector[1].get(), vector[2].get()};
  const corPositioningState& state = shared.Positioning;
  if (state.FromPointInput() != 0) {
    double given[6];
    for (int k = 0; k < 6; ++k) given[k] = *registers[k]->GetRawRealRef(0);
    // IF JF KF may still hold an earlier FROM's axis, which is not this one's.
    const bool hasAxis = (state.FromPointInput() & kFromAxisGiven) != 0;
    corPositioningPlanner(shared.Positioning).FromPointTaken(given, hasAxis);
    if (!hasAxis) TakeWorkplaneAxis(shared, registers);
    return true;
  }
  if (!state.FromPointKept()) return false;
  const double* const kept = state.FromPoint();
  for (int k = 0; k < 6; ++k) registers[k]->SetReal(kept[k], registers[k]->GetDecimals(), 0);
  if (!state.FromPointHasAxis()) TakeWorkplaneAxis(shared, registers);
  return true;
}

int corFromPointParamKind(std::u16string_view name) {
  if (name.size() != 2 || name[1] != u'F') return 0;
  if (std::u16string_view(u"XYZ").find(name[0]) != std::u16string_view::npos) return kFromPointGiven;
  if (std::u16string_view(u"IJK").find(name[0]) != std::u16string_view::npos) return kFromAxisGiven;
  return 0;
}

bool corStandAtFromPoint(corRegisterMap& registers, utlInfoOutput& output, const corRegisterMap::PointRegisters& point,
                         const corRegisterMap::PointRegisters& vector) {
  constexpr int kLinearAxisLimit = 229;
  constexpr int kRotaryAxisLimit = 232;
  utlInfoOutput::StoredMessage before = output.TakeStored();
  try {
    registers.MoveMultiaxis(1, point, vector, 1, 1);
  } catch (const utlReportedError&) {
    const int number = std::abs(output.GetStoredCode()) & 0x3FF;
    if (number != kLinearAxisLimit && number != kRotaryAxisLimit) throw;
    output.PutBackStored(std::move(before));
    return false;
  }
  output.PutBackStored(std::move(before));
  return true;
}

corFromPosition corTakeFromPosition(corRegisterMap& registers, corSharedData& shared, utlInfoOutput& output,
                                    const corRegisterMap::PointRegisters& point,
                                    const corRegisterMap::PointRegisters& vector) {
  corPositioningPlanner planner(shared.Positioning);
  const bool turning = shared.Positioning.ReorientPending();
  if (turning) {
    // The toolpath's own from point stays kept.
    planner.TurnOnWayWritten();
    for (int k = 0; k < 3; ++k) {
      point[k]->SetReal(shared.Positioning.TurnPose()[k], point[k]->GetDecimals(), 0);
      vector[k]->SetReal(shared.Positioning.TurnPose()[3 + k], vector[k]->GetDecimals(), 0);
    }
  } else {
    // The way onto this from point turns the tool as well.
    planner.TurnDone();
    // A toolpath start before this command may have left the machine's
    // answer in the registers: the transformer gets the point the toolpath
    // gave.
    corTakeFromPoint(shared, point, vector);
  }
  corFromPosition position;
  position.way = corFromWayDue(shared.Positioning);
  // The way's target, against where the tool stands before it moves there.
  double target[6];
  for (int k = 0; k < 3; ++k) {
    target[k] = *point[k]->GetRawRealRef(0);
    target[3 + k] = *vector[k]->GetRawRealRef(0);
  }
  position.next = corNextStart(shared, shared.Positioning.WayTarget().kind, target);
  const corPoseBeforeTurn before(shared);
  // Where no way goes there the machine stands at the from point; one beyond
  // the travel it never reaches refuses nothing (the moves are checked).
  if (position.way || turning) registers.MoveMultiaxis(1, point, vector, 1, 1);
  else
    corStandAtFromPoint(registers, output, point, vector);
  // Without a way (after a tool change) the turn is made at once.
  if (turning && !position.way) before.Keep(shared);
  // The tool now stands at the from point, not at the last move's X Y Z: a
  // workplane before the next move must not put it back there. A turn leaves
  // it where it stood, along another axis: a later workplane checks it there.
  if (!turning) planner.AtFromPoint();
  if (!position.way) planner.StartWayWritten();
  return position;
}
