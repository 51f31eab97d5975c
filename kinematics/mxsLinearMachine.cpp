// Moves of a machine without rotary axes. The tool direction never changes
// there, so a move is the linear axes' solve alone, and linear motion of the
// axes keeps the tool on the straight path between the two ends: the
// linearisation's midpoint probe can never find a deviation, and nothing is
// ever inserted. The end of the move is solved straight into the sequence's
// entry, without the work positions and copies of the general steps; the
// checks, messages and answers are those of the general steps.
#include "engine/foundation/util/utlInfoOutput.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsProcessor.h"

namespace {

constexpr double kSmallestTurn = 1e-5;  // radians; as in the general solve

// mtkPosition::Reset but for the machine axes and the joint coordinates.
void ResetAllButAxesAndCoordinates(mtkPosition& position) {
  position.space.Reset();
  position.outputPoint = matVector3D();
  position.singular = 0;
  position.computed = 0;
  position.feedRate = 0.0;
  position.keep = 0;
}

}  // namespace

int mxsProcessor::ProcessLinearMachineMove(const mtkSpacePosition& aim) {
  if (retractReconfigure.state != mxsRetrReconfProcessor::kIdle) retractReconfigure.ResetPositions();
  mxsLinearizationSequence::Slot& next = sequence.Next();
  mtkPosition& end = sequence.ResetSlotForOverwrite(next);
  // The axes are written whole with the solution, and so are the records of
  // the slides; every other record is cleared after the solve.
  ResetAllButAxesAndCoordinates(end);
  const mtkPosition& connected = LastConnected();
  const mtkPosition& start = connected.computed ? connected : chain.initialPosition;

  if (aim.vector.IsZero(matZeroTolerance)) Fail(227, u"Undefined Tool direction of aim position");
  chain.SetCoordinates(start.coords, mtkKinematicChain::kAllAxes);
  chain.UpdateJointFrames();
  const matTolerances& tolerances = matGlobalTolerances();
  if (linearizationNeeded &&
      tolerances.IsOppositeDirectionAt(start.space.vector, aim.vector, angles_.AngleTo(start.space.vector, aim.vector))) {
    if (messages)
      messages->Error(1, 238,
                      u"Impossible to use multiaxis linearization: tool directions of two neighbouring positions are "
                      u"anti-parallel.");
    return 0;
  }
  if (angles_.AngleTo(aim.vector, start.space.vector) >= kSmallestTurn)
    Fail(233, u"Can't reach desired tool direction (%1)", ToolVectorDetail(aim.vector).c_str());
  end.space.vector = aim.vector;
  if (!tolerances.IsParallelAt(angles_.AngleTo(chain.GetToolVector(), end.space.vector)) && chain.kinematicType == 1)
    Fail(234, u"Can't reach desired tool direction (%1) . There are no rotary axes",
         ToolVectorDetail(aim.vector).c_str());
  SolveLinearAxes(aim.point, end);
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i)
    if (!(solvedRecords_ >> i & 1u)) end.coords[i].Clear();

  // The end's feed rate, as the linearisation gives it to a move that needs
  // no subdivision: from the connected position.
  if (connected.computed) {
    end.feedRate = RecalculateFeedrate(connected, end, defaultFeedrate);
    if (linearizationNeeded) end.space.feed = 1.0;  // its parameter along the move
  } else {
    end.feedRate = defaultFeedrate;
  }
  end.computed = 1;
  mxsLinearizationSequence::Rewind(next);
  return 1;
}
