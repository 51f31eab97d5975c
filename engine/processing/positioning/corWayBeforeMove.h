#pragma once
// The ways the option file's way block (FR, as onto a from point) writes in
// front of a move: a 3+2 workplane's pending turn, the program's first
// move, where the machine's place is not known (up to the clearance height,
// turned there, down onto the CAM's start), and an arc right after a
// drilling cycle, which starts where the CAM's arc starts, not where the
// cycle left the tool. What each goes onto is decided here; the processor
// runs the FR block and then the move.
#include <string_view>

#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"

// Whether a way may be due before a command: cheap, asked for every one.
inline bool corWayMayBeDue(const corSharedData& shared) {
  const corPositioningState& state = shared.Positioning;
  return state.TurnPending() ||
         ((state.Standing().place == corToolPlace::kUnknown || state.Standing().byCycle) && state.FromWayDefined());
}

class corWayBeforeMove {
 public:
  // Decides the way before `code`: none for a command that does not move
  // (the program's end, the from point's own way); the way block then goes
  // onto the positioning state's TurnPose.
  corWayBeforeMove(corRegisterMap& registers, corSharedData& shared, std::u16string_view code);

  bool Due() const { return due_; }
  // The way went to the move's own point, which then writes nothing.
  bool WroteTheMove() const;
  // The way leaves the machine's answer in X Y Z and IT JT KT: the move
  // after it gets its own pose back.
  void GiveTheMoveItsPose();

 private:
  // The program's first move: onto a from point the CAM starts the tool at,
  // a rapid's point, a cut's point (the way cuts onto it), an arc's start
  // or over a drilling cycle's first hole.
  void PlanFromProgramStart(std::u16string_view code);
  // A pending 3+2 turn: onto a rapid's point, an arc's start after a
  // cycle, or where the tool stands.
  void PlanTurn(std::u16string_view code);
  // An arc right after a drilling cycle, no turn pending: onto its start.
  void PlanArcAfterCycle();
  // After a drilling cycle the arc's start (the registers' XB YB ZB) is a
  // cut's: the way comes down over it and cuts onto it. Sets `pose`'s point.
  void OntoArcStart(double pose[6]);

  corRegisterMap& registers_;
  corSharedData& shared_;
  bool due_ = false;
  int kept_ = 0;         // how many of X Y Z IT JT KT the move keeps
  double move_[2][6]{};  // the move's own pose (global, local)
};

// In continuous work, a drilling cycle whose first hole lies along another
// tool axis than the tool stands: the turn goes with the option file's way
// onto the hole's R plane (corWayBeforeMove), clear of the part; the cycle
// then starts there. Without a way the cycle's own positioning turns it.
void corPrepareTurnBeforeCycle(corRegisterMap& registers, corSharedData& shared, std::u16string_view code);
