#pragma once
// The positioning planner: every move the post adds between two CAM records
// is decided here, by one rule (PlanWay), and the positioning state
// (corPositioningState) changes only here, by the event that happened.
//
// The rule. From where the tool stands (unknown at the program's start, at
// the changer after a tool change, or at a height the NC put it) to the
// CAM's next start (its height, its tool axis, for a cycle its R plane and
// retract mode):
//   1. rise to the highest of where the tool stands, the heights this
//      toolpath has reached, the clearance height and the next start's
//      approach (a point, a cut's start plus the approach distance, a
//      cycle's R plane or initial level);
//   2. turn the rotary axes there;
//   3. travel there;
//   4. come down along the tool at rapid, no lower than the start or its
//      approach, and for a cut on at feed onto the start.
// A start that lies along the tool from where it stands needs no travel:
// the tool only rises to its approach where that is higher; so does a
// cycle after a CAM move, which positioned the tool for it (its R plane
// may lie above the tool). After a tool change the changer has left
// the spindle above every height: nothing rises, the way travels there.
// A G98 cycle's initial level is where it travels between holes: never
// lower than where the tool stood (with the part unknown, or the table
// turned, than the clearance height); a G99 cycle travels at each hole's R.
//
// Every pair of states (`h` where the tool stands, `r` the heights reached,
// `c` the clearance height, `a` the approach distance, `s` the start, `R`
// the R plane, `H` the R plane of the hole a cycle left the tool over):
//
// | tool stands at          | next start                       | rise to                  | down at rapid to     |
// |-------------------------|----------------------------------|--------------------------|----------------------|
// | program start (unknown) | a point (RAPID, FROM)            | max(r, c, s), turned     | s                    |
// | program start           | a cut (GOTO at feed, arc, helix) | max(r, c, s + a), turned | max(c, s + a), feed  |
// | program start           | a cycle, G99 / G98               | max(r, c, R), turned     | R / max(R, c)        |
// | the changer             | a point                          | -, turned there          | s                    |
// | the changer             | a cut                            | -, turned there          | max(c, s + a), feed  |
// | the changer             | a cycle, G99 / G98               | -, turned there          | R / max(R, c)        |
// | h, after a move         | a point elsewhere (a FROM)       | max(h, r, c, s)          | s                    |
// | h, after a move         | a cycle (the CAM put it there)   | R where R > h            | -                    |
// | h, after a cycle        | the next cycle, G99 / G98        | max(h, r, c, R)          | R / max(R, h)        |
// | h, after a cycle        | an arc at the last hole          | max(H, s + a) where > h  | max(H, s + a), feed  |
// | h, after a cycle        | an arc elsewhere                 | max(h, r, c, s + a)      | max(c, s + a), feed  |
// | h, in a cycle           | a further hole                   | R where R > h            | -                    |
// | h, in a cycle           | a hole along another tool axis   | max(h, r, c, R), turned  | R / max(R, c)        |
// | h, on another workplane | a point, or where the tip stood  | max(h, r, c, s), turned  | s                    |
// | h, on another workplane | a cycle, G99 / G98               | max(h, r, c, R), turned  | R / max(R, c)        |
// | h                       | a point along the tool           | s where s > h            | s where s < h        |
//
// "down at rapid to" holds where that lies below the height travelled at.
// A rise or a descent is due only where it moves the tool by more than
// half a digit of the Z word. The CAM's own moves (a RAPID, a cut after a
// cut or a cycle) go as the CAM gives them: the post adds no way there. A
// cycle leaves the tool at its initial level (G98) or R plane (G99) over
// the last hole, and a cut after it runs from there: a straight line, which
// the control makes as the CAM gives it, and which never goes down to the
// hole's point (under a hole top above it, that is below the drilled
// bottom). An arc is no line from where the tool stands: it starts where
// the CAM's arc starts, and the way brings the tool onto that start (from
// elsewhere it would be a helix). "Where the tip stood", after a cycle,
// is where its return left the tip.
#include <algorithm>

#include "engine/foundation/registers/corPositioningState.h"

class corPositioningPlanner {
 public:
  explicit corPositioningPlanner(corPositioningState& state) : state_(state) {}

  // The one rule: the way from `from` onto `next`.
  static corWay PlanWay(const corToolStanding& from, const corCamNext& next, const corWaySettings& settings);

  // --- Where the tool stands ------------------------------------------------
  // The program starts: where the machine stands is not known.
  void ProgramStarted();
  // The changer takes the spindle away: the first move after it comes from
  // there, with no way of its own.
  void ToolChanged();
  // A toolpath starts: the heights it reaches are its own.
  void ToolpathStarted() { state_.standing_.reached = corHeight::kNone; }
  // The NC program put the tool at `height` (where a drilling cycle left
  // it: `byCycle`).
  void StandsAt(double height, bool byCycle = false);
  // The option file's clearance height and approach distance.
  void HeightsGiven(double clearance, double approach) {
    state_.waySettings_.clearance = clearance;
    state_.waySettings_.approach = approach;
  }
  void ResolutionIs(double resolution) { state_.waySettings_.resolution = resolution; }

  // --- The way of the command under way ---------------------------------------
  // Plans the way onto `next` from where the tool stands; the tool then
  // stands where the way leaves it.
  const corWay& Plan(const corCamNext& next);
  // The way block's next way goes onto `target`; as the program's first
  // move's way, or done.
  void WayOnto(const corWayTarget& target) { state_.wayTarget_ = target; }
  void StartWayDue() { state_.startWay_ = true; }
  void StartWayWritten() {
    state_.startWay_ = false;
    state_.wayTarget_ = corWayTarget();
  }
  // The command is written: its way is no more asked for.
  void WayWritten() { state_.way_ = corWay(); }

  // --- Drilling cycles --------------------------------------------------------
  // A cycle starts onto `next` (kCycle) with the clearance `clearance` over
  // each hole's top: its way, and the level it travels at.
  const corWay& CycleStarts(const corCamNext& next, double clearance);
  // A further hole (kHole): the way onto it, if any; the tool then stands
  // where the control leaves it after the hole.
  const corWay& HoleReached(const corCamNext& next);
  // The cycle ends where it left the tool.
  void CycleEnded() { state_.cycleOpen_ = false; }

  // --- The events of the moves the option file writes -------------------------
  // The option file writes a way onto a from point (its FR has a definition).
  void WayOntoFromDefined() { state_.fromWayDefined_ = true; }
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
  // a first move from where the tool's place is not known, a cycle's hole.
  void NextPositionUnlinearised() { state_.skipNextLinearization_ = true; }
  // A cut after a tool change is linearised after all.
  void CutLinearised() { state_.skipNextLinearization_ = false; }

  // The input gave `kinds` of the from point (kFromPointGiven, kFromAxisGiven).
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
  // The control leaves the tool after `hole` at the initial level (G98) or
  // at the hole's R plane (G99), over the hole: there it stands, and there
  // the tool's pose is.
  void LeftByCycle(const corCamNext& hole);

  corPositioningState& state_;
};
