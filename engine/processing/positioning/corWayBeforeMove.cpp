#include "engine/processing/positioning/corWayBeforeMove.h"

#include <algorithm>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWayOfCommand.h"

namespace {

const char16_t* const kPose[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};

double Raw(corRegisterMap& registers, const char16_t* id, int which = 0) {
  return *registers.GetRegister(id)->GetRawRealRef(which);
}

// The way onto a drilling cycle's first hole at `pose` (point, then the tool
// axis it turns onto) comes down no lower than the hole's R plane: the
// clearance (CP) over its top, which lies BT under its point along its axis.
// The point is raised onto the R plane where that lies above it.
corWayTarget OverTheFirstHole(corRegisterMap& registers, double pose[6]) {
  const double rise = Raw(registers, u"CP") - Raw(registers, u"BT");
  corWayTarget onto;
  onto.kind = corNextKind::kCycle;
  onto.rPlaneAbove = rise > 0 ? 0.0 : rise;
  onto.returnsToInitial = registers.GetRegister(u"FC")->GetString(0) != u"PARTIAL_RETRACT";
  const matVector3D axis(pose[3], pose[4], pose[5]);
  if (rise > 0 && axis.Length() >= matZeroAxisLength) {
    const matVector3D unit = axis * (1.0 / axis.Length());
    for (int k = 0; k < 3; ++k) pose[k] += rise * unit.Component(k);
  }
  return onto;
}

}  // namespace

corWayBeforeMove::corWayBeforeMove(corRegisterMap& registers, corSharedData& shared, std::u16string_view code)
    : registers_(registers), shared_(shared) {
  corPositioningPlanner planner(shared.Positioning);
  // A from point's way turns the tool itself, and the program's end needs
  // no way.
  if (code == corCode::kFrom || code == corCode::kProgramEnd) {
    planner.TurnDone();
    return;
  }
  // Only commands that position the transformer.
  if (!corCommandCatalogue::Has(code, corCommandTrait::kMoves)) return;
  // A move's point, and in continuous work its own tool axis; in 3+2 work
  // the tool goes along the workplane's axis.
  kept_ = shared.MultiaxisOn ? 6 : 3;
  for (int which = 0; which < 2; ++which)
    for (int k = 0; k < kept_; ++k) move_[which][k] = Raw(registers, kPose[k], which);
  const corPositioningState& state = shared.Positioning;
  const bool start = state.Standing().place == corToolPlace::kUnknown && state.FromWayDefined();
  const bool turn = state.TurnPending();
  const bool arcAfterCycle = code == corCode::kCircle && state.Standing().byCycle && state.FromWayDefined();
  // The way from where the program starts turns the tool as well.
  planner.TurnDone();
  if (start) PlanFromProgramStart(code);
  else if (turn)
    PlanTurn(code);
  else if (arcAfterCycle)
    PlanArcAfterCycle();
  if (due_) planner.TurnOnWay();
}

void corWayBeforeMove::OntoArcStart(double pose[6]) {
  const char16_t* const start[3] = {u"XB", u"YB", u"ZB"};
  for (int k = 0; k < 3; ++k) pose[k] = Raw(registers_, start[k]);
  corWayTarget target;
  target.kind = corNextKind::kCut;
  corPositioningPlanner(shared_.Positioning).WayOnto(target);
}

void corWayBeforeMove::PlanArcAfterCycle() {
  // Along the axis the tool stands on: in continuous work the arc turns
  // the tool along its own way from there.
  double pose[6];
  std::copy(shared_.Positioning.ToolPose(), shared_.Positioning.ToolPose() + 6, pose);
  OntoArcStart(pose);
  corPositioningPlanner(shared_.Positioning).TurnPoseIs(pose);
  due_ = true;
}

void corWayBeforeMove::PlanTurn(std::u16string_view code) {
  corPositioningPlanner planner(shared_.Positioning);
  if (code == corCode::kRapidMove || corCommandCatalogue::IsCycle(code)) {
    // The way goes to the rapid's pose, or over the cycle's first hole: not
    // back down where the tip stood, from where the cycle would travel to
    // the hole at that height.
    double pose[6];
    std::copy(shared_.Positioning.TurnPose(), shared_.Positioning.TurnPose() + 6, pose);
    std::copy(move_[0], move_[0] + kept_, pose);
    if (code == corCode::kRapidMove) planner.MoveWrittenByWay();
    else
      planner.WayOnto(OverTheFirstHole(registers_, pose));
    planner.TurnPoseIs(pose);
  } else if (code == corCode::kCircle && shared_.Positioning.Standing().byCycle) {
    double pose[6];
    std::copy(shared_.Positioning.TurnPose(), shared_.Positioning.TurnPose() + 6, pose);
    OntoArcStart(pose);
    planner.TurnPoseIs(pose);
  }
  due_ = true;
}

void corWayBeforeMove::PlanFromProgramStart(std::u16string_view code) {
  corPositioningPlanner planner(shared_.Positioning);
  const corPositioningState& state = shared_.Positioning;
  corWayTarget target;
  double pose[6];
  corPoseOfRegisters(registers_, pose);
  bool writesTheMove = false;
  if (state.FromPointKept() && !state.MoveMade()) {
    // Where the CAM starts the tool, along the axis the transformer was
    // put on there (a workplane after a FROM of three words turns it): the
    // moves run from there as it gives them.
    std::copy(state.ToolPose(), state.ToolPose() + 6, pose);
  } else if (code == corCode::kCircle) {
    // An arc's start, cut onto from its approach.
    const char16_t* const start[3] = {u"XB", u"YB", u"ZB"};
    for (int k = 0; k < 3; ++k) pose[k] = Raw(registers_, start[k]);
    target.kind = corNextKind::kCut;
  } else if (corCommandCatalogue::IsCycle(code)) {
    // Over the first hole, down to the level the cycle starts from.
    target.kind = corNextKind::kCycle;
    target.rPlaneAbove = Raw(registers_, u"CP") - Raw(registers_, u"BT");
    target.returnsToInitial = registers_.GetRegister(u"FC")->GetString(0) != u"PARTIAL_RETRACT";
  } else if (code == corCode::kRapidMove) {
    writesTheMove = true;
  } else if (code == corCode::kLinearMove) {
    // A cut to a point from where the tool stands, which no record says:
    // the way cuts onto it from its approach.
    target.kind = corNextKind::kCut;
    writesTheMove = true;
  } else {
    target.kind = corNextKind::kCut;
  }
  planner.TurnPoseIs(pose);
  planner.WayOnto(target);
  planner.StartWayDue();
  if (writesTheMove) planner.MoveWrittenByWay();
  due_ = true;
}

bool corWayBeforeMove::WroteTheMove() const { return shared_.Positioning.SkipMove(); }

void corWayBeforeMove::GiveTheMoveItsPose() {
  for (int which = 0; which < 2; ++which)
    for (int k = 0; k < kept_; ++k) {
      corRegBase& reg = *registers_.GetRegister(kPose[k]);
      reg.SetReal(move_[which][k], reg.GetDecimals(), which);
    }
}

void corPrepareTurnBeforeCycle(corRegisterMap& registers, corSharedData& shared, std::u16string_view code) {
  const corPositioningState& state = shared.Positioning;
  if (!state.FromWayDefined() || !state.MoveMade() || !state.MachinePlaced()) return;
  if (!corCommandCatalogue::IsCycle(code)) return;
  double target[6];
  corPoseOfRegisters(registers, target);
  const matVector3D axis(target[3], target[4], target[5]);
  const double* const toolPose = state.ToolPose();
  const matVector3D standing(toolPose[3], toolPose[4], toolPose[5]);
  if (axis.Length() < matZeroAxisLength || standing.Length() < matZeroAxisLength || axis.AngleTo(standing) <= 0.001)
    return;
  // The way itself goes over the hole (corWayBeforeMove::PlanTurn).
  corPositioningPlanner(shared.Positioning).TurnWithNextMove(target);
}
