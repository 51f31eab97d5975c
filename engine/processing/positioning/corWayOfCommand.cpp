#include "engine/processing/positioning/corWayOfCommand.h"

#include <algorithm>
#include <cmath>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWorkplaneAxisTurn.h"

namespace {

// The angle within which two tool axes count as one (as the 3+2 axis check
// takes it), and the distance within which a point lies on the tool's line.
constexpr double kSameAxis = 0.001;
constexpr double kOnLine = 1e-4;

bool ReturnsToInitial(corRegisterMap& registers) {
  return registers.GetRegister(u"FC")->GetString(0) != u"PARTIAL_RETRACT";
}

double Raw(corRegisterMap& registers, const char16_t* id) { return *registers.GetRegister(id)->GetRawRealRef(0); }

// The transformer was last given the last hole's point; the control left
// the tool over it. The CAM's next move starts from there: a cut in
// continuous work is linearised from where the tool stands, not from the
// hole. Nothing is written.
void TransformerWhereTheCycleLeftTheTool(corRegisterMap& registers, const corSharedData& shared) {
  const corPositioningState& state = shared.Positioning;
  if (!registers.Transformer || !state.Standing().byCycle) return;
  double pose[6], machine[3];
  std::copy(state.ToolPose(), state.ToolPose() + 6, pose);
  registers.MachinePointOf(pose, pose + 3, machine);
}

}  // namespace

void corPoseOfRegisters(corRegisterMap& registers, double pose[6]) {
  const char16_t* const names[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};
  for (int k = 0; k < 6; ++k) pose[k] = Raw(registers, names[k]);
}

corCamNext corNextStart(const corSharedData& shared, corNextKind kind, const double pose[6]) {
  corCamNext next;
  next.kind = kind;
  const double* const standing = shared.Positioning.ToolPose();
  const matVector3D axis(standing[3], standing[4], standing[5]);
  const matVector3D nextAxis(pose[3], pose[4], pose[5]);
  if (axis.Length() < matZeroAxisLength || nextAxis.Length() < matZeroAxisLength) return next;
  next.turns = axis.AngleTo(nextAxis) > kSameAxis;
  const matVector3D unit = axis * (1.0 / axis.Length());
  const matVector3D offset(pose[0] - standing[0], pose[1] - standing[1], pose[2] - standing[2]);
  next.alongTool = !next.turns && (offset - unit * offset.Dot(unit)).Length() <= kOnLine;
  return next;
}

bool corPlacesMachine(const corSharedData& shared, std::u16string_view code) {
  return code == corCode::kFirstMove && !shared.Positioning.MachinePlaced();
}

void corChooseLinearisation(corSharedData& shared, std::u16string_view code, bool cuts) {
  corPositioningPlanner planner(shared.Positioning);
  const bool fromUnknown = corPlacesMachine(shared, code);
  if (shared.Positioning.SkipNextLinearization() && cuts && !fromUnknown) planner.CutLinearised();
  if (fromUnknown || code == corCode::kCycleMove) planner.NextPositionUnlinearised();
}

void corPlanFirstMove(corRegisterMap& registers, corSharedData& shared, const corCamNext& move, double height) {
  corCamNext next = move;
  next.start = height;
  // The move to a drilling cycle's first hole ends on the cycle's R plane.
  if (registers.GetRegister(u"SJ")->GetString(0) != u"NONE") {
    next.kind = corNextKind::kCycle;
    next.rPlane = height;
    next.returnsToInitial = ReturnsToInitial(registers);
  }
  corPositioningPlanner(shared.Positioning).Plan(next);
}

bool corFromWayDue(const corPositioningState& state) {
  return state.FromWayDefined() && (state.MachinePlaced() || state.StartWay());
}

void corPlanWayOnto(corSharedData& shared, corCamNext next, double height) {
  const corWayTarget target = shared.Positioning.WayTarget();
  next.kind = target.kind;
  next.start = height;
  next.rPlane = height + target.rPlaneAbove;
  next.returnsToInitial = target.returnsToInitial;
  corPositioningPlanner planner(shared.Positioning);
  planner.Plan(next);
  // The machine is placed now, wherever the program started.
  if (shared.Positioning.StartWay()) planner.Positioned();
  planner.StartWayWritten();
}

void corPlanCycleStart(corRegisterMap& registers, corSharedData& shared, corCamNext next, double height,
                       double belowPoint, double clearance) {
  next.kind = corNextKind::kCycle;
  next.start = height;
  next.rPlane = height - belowPoint + clearance;
  next.returnsToInitial = ReturnsToInitial(registers);
  corPositioningPlanner(shared.Positioning).CycleStarts(next, clearance);
}

void corPlanHole(corSharedData& shared, corCamNext next, double height, double belowPoint) {
  const corPositioningState& state = shared.Positioning;
  if (!state.CycleOpen()) return;
  next.kind = corNextKind::kHole;
  next.start = height;
  next.rPlane = height - belowPoint + state.CycleClearance();
  next.returnsToInitial = state.CycleReturnsToInitial();
  corPositioningPlanner(shared.Positioning).HoleReached(next);
}

void corCommandWritten(corRegisterMap& registers, corSharedData& shared, std::u16string_view code) {
  corPositioningPlanner planner(shared.Positioning);
  if (code == corCode::kCycleEnd) {
    planner.CycleEnded();
    TransformerWhereTheCycleLeftTheTool(registers, shared);
  }
  // The moves whose ways the planner decided leave the tool where it said.
  const bool planned = code == corCode::kFirstMove || code == corCode::kFrom || code == corCode::kCycleMove ||
                       corCommandCatalogue::IsCycle(code);
  if (!planned && corCommandCatalogue::Has(code, corCommandTrait::kMoves) && shared.Positioning.MachinePlaced())
    planner.StandsAt(Raw(registers, u"Z"));
  planner.WayWritten();
}

void corPositioningAtProgramStart(corSharedData& shared, int decimals) {
  corPositioningPlanner planner(shared.Positioning);
  planner.ProgramStarted();
  planner.ResolutionIs(0.5 * std::pow(10.0, -decimals));
}
