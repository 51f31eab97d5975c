#pragma once
// The one writer of the positioning state (corPositioningState): every
// command that decides a move the post adds between two CAM records (the
// way onto a from point, a 3+2 turn onto a workplane's axis, the first move
// after a tool change) says so here, by the event that happened.
#include "engine/foundation/registers/corPositioningState.h"

class corPositioningPlanner {
 public:
  explicit corPositioningPlanner(corPositioningState& state) : state_(state) {}

  // The option file writes a way onto a from point (its FR has a definition).
  void WayOntoFromDefined() { state_.fromWayDefined_ = true; }
  // The changer takes the spindle away: the first move after it comes from
  // there, with no way.
  void ToolChanged() { state_.machinePlaced_ = false; }
  // The tool stands at a from point: no move has left it yet.
  void AtFromPoint() { state_.moveMade_ = false; }
  // A position of the run taken outside a block (tests set the scene so).
  void Positioned() { state_.PositionTaken(); }

  // A 3+2 turn onto `pose` (global tip, then tool axis), made with the next
  // move (or, for a cycle's hole, before it).
  void TurnWithNextMove(const double pose[6]) {
    std::copy(pose, pose + 6, state_.turnPose_);
    state_.turnPending_ = true;
  }
  // The turn onto `pose` that the next from-position block makes.
  void TurnPoseIs(const double pose[6]) { std::copy(pose, pose + 6, state_.turnPose_); }
  // A pending turn is made (a way ran, the tool turned where it stands) or
  // void (the tool is on the axis already, a from point brings its own way).
  void TurnDone() { state_.turnPending_ = false; }
  // The from-position block runs for a turn, and has run.
  void TurnOnWay() { state_.reorientPending_ = true; }
  void TurnOnWayWritten() { state_.reorientPending_ = false; }
  // The turn's way went to a rapid's own point: the rapid writes nothing.
  void MoveWrittenByWay() { state_.skipMove_ = true; }
  void MoveSkipped() { state_.skipMove_ = false; }
  // A turn made without a way where a move had left the tool: the pose
  // before it, which continuous work switched on takes back.
  void KeepPoseBeforeTurn(const double pose[6]) {
    std::copy(pose, pose + 6, state_.turnUndoPose_);
    state_.turnUndoPending_ = true;
  }
  void PoseBeforeTurnDone() { state_.turnUndoPending_ = false; }

  // The next position goes unlinearised: a tool change under linearisation,
  // a 3+2 first cut from the changer, a cycle's hole.
  void NextPositionUnlinearised() { state_.skipNextLinearization_ = true; }
  // A cut after a tool change is linearised after all.
  void CutLinearised() { state_.skipNextLinearization_ = false; }

  // The input gave `kinds` of the from point (bits of corFromPoint.h).
  void FromPointGiven(int kinds) { state_.fromPointInput_ |= kinds; }
  // The from point `pose` (point, then tool vector) is kept; what the input
  // gave of it is taken.
  void FromPointTaken(const double pose[6], bool hasAxis) {
    std::copy(pose, pose + 6, state_.fromPoint_);
    state_.fromPointHasAxis_ = hasAxis;
    state_.fromPointKept_ = true;
    state_.fromPointInput_ = 0;
  }
  // A kept from point without an axis of its own stands along `axis`.
  void FromPointAlong(const double axis[3]) { std::copy(axis, axis + 3, state_.fromPoint_ + 3); }

  // The tool stands at `pose` (global tip, then tool axis) without a
  // position sent to the transformer (tests set the scene so).
  void ToolStandsAt(const double pose[6]) { state_.PoseSent(pose, pose + 3); }

 private:
  corPositioningState& state_;
};
