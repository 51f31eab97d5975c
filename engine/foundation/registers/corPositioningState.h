#pragma once
// Where the machine stands, and which of the moves the post adds between two
// CAM records is still due: the positioning state as one type. Only the
// positioning planner (engine/processing/positioning/corPositioningPlanner.h)
// changes it, and the register map where the transformer takes a position.
//
// state            | set by                                               | cleared by
// -----------------|------------------------------------------------------|-------------------------------------------
// MoveMade         | a position taken (a move, arc, cycle, probe)         | a from point the tool now stands at
// MachinePlaced    | a position taken, the program's first way            | a tool change (the changer takes the tool)
// FromWayDefined   | an option file whose FR has a definition             | Reset
// TurnPending      | a 3+2 turn left to the next move (or a cycle's hole) | that move's way, a from point,
//                  |                                                      | a tool change
// ReorientPending  | the FR block runs for a turn or the first way        | that FR block
// SkipMove         | a move whose point the way went to                   | that move's output
// TurnUndoPending  | a turn made without a way after a tool change        | any positioning, or the undo itself
// SkipNextLinear.. | a tool change under linearisation, a tool's first    | the next position taken, a cut after a
//                  | move, a cycle's hole, a from point                   | tool change
// FromPointKept    | a from point taken (FromPoint, FromPointHasAxis)     | Reset
// FromPointInput   | XF..KF given by the input                            | the from point taken
// Standing, Way    | every event of the planner                           | (each replaces them)
// StartWay         | the program's first move, its place unknown          | that way
// CycleOpen        | a drilling cycle starts                              | its end, a tool change
//
// ToolPose is where the last position sent to the transformer put the tool.
//
// Standing is where the tool stands along the tool (unknown at the
// program's start, at the changer after a tool change) and the heights its
// toolpath reached; Way is the way the planner decided for the command
// under way, which the option file's script writes; the cycle under way
// keeps the level the control travels at between its holes.
#include <algorithm>

#include "engine/foundation/registers/corPositioningWay.h"

class corPositioningPlanner;
class corRegisterMap;

// What the input gave of the from point (corPositioningState::FromPointInput bits).
constexpr int kFromPointGiven = 1;  // XF YF ZF
constexpr int kFromAxisGiven = 2;   // IF JF KF

class corPositioningState {
 public:
  // A move, arc, cycle or probe has positioned the transformer since the
  // last from point; before it the machine stands at the from point (or
  // nowhere yet), and X Y Z hold no position of the tool.
  bool MoveMade() const { return moveMade_; }
  // The NC program has put the machine at a position of this run since its
  // start or the last tool change: a from point elsewhere needs a way there.
  bool MachinePlaced() const { return machinePlaced_; }
  // The option file writes the way onto a from point (FR has a definition);
  // 3+2 work then turns the tool onto a new workplane's axis along that way.
  bool FromWayDefined() const { return fromWayDefined_; }
  // A 3+2 workplane's turn onto its axis goes with the next move, onto
  // TurnPose (global coordinates, tip then tool axis).
  bool TurnPending() const { return turnPending_; }
  // The from-position block runs for that turn, not for a from point.
  bool ReorientPending() const { return reorientPending_; }
  // The move whose way the turn wrote writes nothing itself.
  bool SkipMove() const { return skipMove_; }
  // A turn made without a way after a tool change, with no positioning
  // since: TurnUndoPose is the pose before it, where continuous work
  // switched on puts the tool back.
  bool TurnUndoPending() const { return turnUndoPending_; }
  const double* TurnPose() const { return turnPose_; }
  const double* TurnUndoPose() const { return turnUndoPose_; }
  // The next position the transformer takes goes unlinearised (set by tool
  // changes and moves, cleared once a multi-axis position is taken).
  bool SkipNextLinearization() const { return skipNextLinearization_; }
  // The from point as the toolpath gave it (model coordinates, point then
  // tool vector). Positioning the transformer there writes the machine's
  // answer back into XF..KF; a later positioning at the from point takes
  // these values, not that answer.
  const double* FromPoint() const { return fromPoint_; }
  // FromPoint holds a from point of this run.
  bool FromPointKept() const { return fromPointKept_; }
  // What the input gave of XF..KF since FromPoint was taken
  // (kFromPointGiven, kFromAxisGiven).
  int FromPointInput() const { return fromPointInput_; }
  // The kept from point came with a tool axis of its own.
  bool FromPointHasAxis() const { return fromPointHasAxis_; }
  // Where the last position sent to the transformer put the tool on the part
  // (global coordinates, tip then tool axis). X Y Z and IT JT KT hold the
  // machine's answer after a block, which is no point of the part.
  const double* ToolPose() const { return toolPose_; }

  const corToolStanding& Standing() const { return standing_; }
  const corWay& Way() const { return way_; }
  const corWaySettings& WaySettings() const { return waySettings_; }
  // A drilling cycle is under way: the control travels between its holes
  // at CycleLevel, from each hole's top plus CycleClearance.
  bool CycleOpen() const { return cycleOpen_; }
  // What the way block's next way goes onto, and whether it is the way of
  // the program's first move (written although the machine is not placed).
  const corWayTarget& WayTarget() const { return wayTarget_; }
  bool StartWay() const { return startWay_; }
  bool CycleReturnsToInitial() const { return cycleReturnsToInitial_; }
  double CycleLevel() const { return cycleLevel_; }
  double CycleClearance() const { return cycleClearance_; }

 private:
  friend class corPositioningPlanner;
  friend class corRegisterMap;

  // Any position sent to the transformer leaves a turn made without a way
  // behind; a position of the run (not a reset) also places the machine.
  void PositionSent() { turnUndoPending_ = false; }
  void PositionTaken() { moveMade_ = machinePlaced_ = true; }
  // The register map's own positionings say whether they go unlinearised
  // and where they put the tool.
  void LinearizationSkipped(bool skip) { skipNextLinearization_ = skip; }
  void PoseSent(const double point[3], const double vector[3]) {
    std::copy(point, point + 3, toolPose_);
    std::copy(vector, vector + 3, toolPose_ + 3);
  }

  bool moveMade_ = false;
  bool machinePlaced_ = false;
  bool fromWayDefined_ = false;
  bool turnPending_ = false;
  bool reorientPending_ = false;
  bool skipMove_ = false;
  bool turnUndoPending_ = false;
  double turnPose_[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  double turnUndoPose_[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  bool skipNextLinearization_ = false;
  double fromPoint_[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  bool fromPointKept_ = false;
  int fromPointInput_ = 0;
  bool fromPointHasAxis_ = false;
  double toolPose_[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
  corToolStanding standing_;
  corWay way_;
  corWaySettings waySettings_;
  corWayTarget wayTarget_;
  bool startWay_ = false;
  bool cycleOpen_ = false;
  bool cycleReturnsToInitial_ = true;
  double cycleLevel_ = corHeight::kNone;
  double cycleClearance_ = 0.0;
};
