#pragma once
// 3+2 work cuts along the workplane's z axis. Where a command makes that
// axis the one to cut along (a new workplane in 3+2 work, or multi-axis
// output going off under a workplane read before), a tool axis left
// elsewhere is put back onto it, wherever the tool stands: after a cut, or at
// a from point that no move has left yet.
#include <string_view>

#include "engine/foundation/geometry/corWPTransform.h"
#include "engine/foundation/registers/corCoordCtrlLink.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"

// A workplane whose z axis leaves the part's makes positional (3+2) work of
// a job that has not turned multi-axis on, on a machine whose rotary axes
// can turn the part: without it the tool would keep its last axis. A
// machine without rotary axes keeps 3-axis work.
void corEnterThreePlusTwoWork(corRegisterMap& registers, corSharedData& shared, corCoordCtrlLink* control);

// What the command must still do for the turn.
enum class corAxisTurn {
  kNone,      // no turn, or the next move makes it (corPositioningState::TurnPending)
  kMoveFirst  // a move goes in front of the command (corAxisTurnCode)
};

// Checks the tool axis against the workplane's and prepares the turn.
corAxisTurn corTurnOntoWorkplaneAxis(corRegisterMap& registers, corWPTransform& transform, corSharedData& shared);

// The code of the move in front of the command: OS when probing, FR onto
// the turn's pose when the option file writes a way onto a from point, else
// LM.
std::u16string_view corAxisTurnCode(corRegisterMap& registers, corSharedData& shared);

// A tool change: the changer takes the spindle away, and the first move
// after it comes from there; a turn still pending is made at once
// (corTurnWherePlaced).
void corToolChangedWherePlaced(corRegisterMap& registers, corSharedData& shared);

// Whether a workplane command checks the tool axis where the tool stands:
// in 3+2 work, and in continuous work at a from point of three words that
// no move has left, which stands along its toolpath's workplane also where
// multi-axis work went on before the workplane came (the first cut turns
// from that axis).
bool corWorkplaneChecksToolAxis(const corSharedData& shared, bool threePlusTwo, bool continuous);

// A turn still pending where the machine leaves its place (a tool change):
// the transformer stands on the turn's pose at once, without a way, so that
// the first move after it does not turn the tool on its own way.
void corTurnWherePlaced(corRegisterMap& registers, corSharedData& shared);

// The pose before a turn made without a way after a tool change, kept
// (corPositioningState::TurnUndoPose) once the turn is made, where a move left the
// tool.
class corPoseBeforeTurn {
 public:
  explicit corPoseBeforeTurn(const corSharedData& shared);
  void Keep(corSharedData& shared) const;

 private:
  bool moved_;
  double pose_[6];
};

// Continuous work switched on after such a turn, before any positioning: the
// transformer goes back onto the pose before it, from which the first move
// turns the tool along its own way.
void corUndoTurnForContinuousWork(corRegisterMap& registers, corSharedData& shared);
