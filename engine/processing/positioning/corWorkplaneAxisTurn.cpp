#include "engine/processing/positioning/corWorkplaneAxisTurn.h"

#include <algorithm>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

namespace {

bool Probing(corRegisterMap& registers) { return registers.GetRegister(u"SR")->GetString(0) == u"PROBING"; }

// The angle beyond which a workplane's z axis tilts the tool (as the 3+2
// axis check takes it).
constexpr double kTiltTolerance = 0.001;

bool HasRotaryAxes(corRegisterMap& registers) {
  if (!registers.Transformer) return false;
  mtkKinematicChain* chain = nullptr;
  if (registers.Transformer->GetKinematicChain(&chain) != 0 || !chain) return false;
  return !chain->rotaryAxes.empty();
}

}  // namespace

void corEnterThreePlusTwoWork(corRegisterMap& registers, corSharedData& shared, corCoordCtrlLink* control) {
  if (shared.MultiaxisUsed || !control) return;
  const matVector3D& axis = shared.ReferenceToolAxis;
  if (axis.Length() < matZeroAxisLength || axis.AngleTo(matVector3D(0.0, 0.0, 1.0)) <= kTiltTolerance) return;
  if (!HasRotaryAxes(registers)) return;
  shared.MultiaxisUsed = true;
  control->SetMachiningMode(2);
}

corAxisTurn corTurnOntoWorkplaneAxis(corRegisterMap& registers, corWPTransform& transform, corSharedData& shared) {
  // No workplane given yet: the part's own, whose z axis is the machine's.
  if (shared.ReferenceToolAxis.Length() < matZeroAxisLength) shared.ReferenceToolAxis = matVector3D(0.0, 0.0, 1.0);
  // Before the first move and without a from point the tool stands nowhere
  // yet: the first move brings the workplane's axis.
  corPositioningPlanner planner(shared.Positioning);
  if (!shared.Positioning.MoveMade() && !shared.Positioning.FromPointKept()) {
    transform.CheckToolAxis();
    return corAxisTurn::kNone;
  }
  // A from point of this toolpath still to come brings the tool onto the
  // workplane's axis on its own way there.
  if (shared.Positioning.FromWayDefined() && ((shared.Positioning.FromPointInput() & kFromPointGiven) != 0))
    return corAxisTurn::kNone;
  // The tool axis is checked, and corrected, where the tool stands (the last
  // move's point, or the from point no move has left): X Y Z and IT JT KT
  // hold the machine's answer there, not a point of the part.
  transform.TakeToolPose();
  if (!transform.CheckToolAxis()) {
    // The tool is on this workplane's axis already: a turn still pending
    // onto an earlier one's is void.
    planner.TurnDone();
    return corAxisTurn::kNone;
  }
  if (shared.MultiaxisLinearization != 0) {
    if (shared.Positioning.FromWayDefined() && !Probing(registers)) {
      const char16_t* const names[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};
      double pose[6];
      for (int k = 0; k < 6; ++k) pose[k] = *registers.GetRegister(names[k])->GetRawRealRef(0);
      planner.TurnPoseIs(pose);
      // Where the machine stands the turn goes with the next move (the
      // processor runs it); after a tool change or at the program's start
      // no way is written, and the transformer turns at once.
      if (shared.Positioning.MachinePlaced()) {
        planner.TurnWithNextMove(pose);
        return corAxisTurn::kNone;
      }
    }
    return corAxisTurn::kMoveFirst;
  }
  // Without linearisation the machine turns onto the corrected axis at once.
  registers.MoveMultiaxis(1, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 0, 1);
  registers.RefreshMachineCoordinates();
  registers.BindMachineAxes();
  return corAxisTurn::kNone;
}

std::u16string_view corAxisTurnCode(corRegisterMap& registers, corSharedData& shared) {
  if (Probing(registers)) return corCode::kProbeSearchStart;
  if (shared.Positioning.FromWayDefined()) {
    // Turned at the part, the tool would swing about the last point cut: it
    // turns on the way the option file writes onto a from point.
    corPositioningPlanner(shared.Positioning).TurnOnWay();
    return corCode::kFrom;
  }
  return corCode::kLinearMove;
}

corPoseBeforeTurn::corPoseBeforeTurn(const corSharedData& shared) : moved_(shared.Positioning.MoveMade()) {
  std::copy(shared.Positioning.ToolPose(), shared.Positioning.ToolPose() + 6, pose_);
}

void corPoseBeforeTurn::Keep(corSharedData& shared) const {
  if (!moved_) return;
  corPositioningPlanner(shared.Positioning).KeepPoseBeforeTurn(pose_);
}

void corTurnWherePlaced(corRegisterMap& registers, corSharedData& shared) {
  const corPoseBeforeTurn before(shared);
  const char16_t* const names[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};
  for (int k = 0; k < 6; ++k) {
    corRegBase& reg = *registers.GetRegister(names[k]);
    reg.SetReal(shared.Positioning.TurnPose()[k], reg.GetDecimals(), 0);
  }
  registers.MoveMultiaxis(1, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 1, 1);
  before.Keep(shared);
  corPositioningPlanner(shared.Positioning).TurnDone();
}

void corToolChangedWherePlaced(corRegisterMap& registers, corSharedData& shared) {
  corPositioningPlanner(shared.Positioning).ToolChanged();
  if (shared.Positioning.TurnPending()) corTurnWherePlaced(registers, shared);
}

bool corWorkplaneChecksToolAxis(const corSharedData& shared, bool threePlusTwo, bool continuous) {
  if (threePlusTwo) return true;
  const corPositioningState& state = shared.Positioning;
  return continuous && state.FromPointKept() && !state.FromPointHasAxis() && !state.MoveMade();
}

void corUndoTurnForContinuousWork(corRegisterMap& registers, corSharedData& shared) {
  if (!shared.Positioning.TurnUndoPending()) return;
  corPositioningPlanner planner(shared.Positioning);
  planner.TurnPoseIs(shared.Positioning.TurnUndoPose());
  corTurnWherePlaced(registers, shared);
  planner.PoseBeforeTurnDone();
}
