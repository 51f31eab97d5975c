// Moves of a machine without rotary axes. The tool direction never changes
// there, so a move is the linear axes' solve alone, and linear motion of the
// axes keeps the tool on the straight path between the two ends: the
// linearisation's midpoint probe can never find a deviation, and nothing is
// ever inserted. The end of the move is solved straight into the sequence's
// entry, without the work positions and copies of the general steps; the
// checks, messages and answers are those of the general steps.
//
// The linear axes' solve of every machine lives here too. The slides, the
// factors of their solve and the joints behind the machine axis entries
// change only with the machine: a plan keeps them from the first move after
// a change; the factors of the solve stay while the slides' world
// directions are the same bit for bit, which on a machine without rotary
// joints is always. The arithmetic on a move's displacement is the same
// either way. The tool tip a move starts from is the one worked out where
// the move before ended, while the chain's frames have not been updated
// since; the tool direction the one worked out before, while no update
// may have turned them.
#include <algorithm>
#include <cmath>

#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/mtkReportText.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsProcessor.h"

namespace {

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
  const mtkPosition& start = connected.computed != 0 ? connected : chain.initialPosition;

  if (aim.vector.IsZero(matZeroTolerance)) Fail(227, u"Undefined Tool direction of aim position");
  // The move before left the chain where the start stands, as a rule.
  const MachinePlan& plan = Plan();  // posing the chain leaves the machine as it is
  if (!StandsAt(plan, start.coords)) chain.SetCoordinates(start.coords, mtkKinematicChain::kAllAxes);
  chain.UpdateJointFrames();
  const matTolerances& tolerances = matGlobalTolerances();
  if ((linearizationNeeded != 0) && tolerances.IsOppositeDirectionAt(start.space.vector, aim.vector,
                                                                     angles_.AngleTo(start.space.vector, aim.vector))) {
    if (messages)
      messages->Error(1, 238,
                      u"Impossible to use multiaxis linearization: tool directions of two neighbouring positions are "
                      u"anti-parallel.");
    return 0;
  }
  if (angles_.AngleTo(aim.vector, start.space.vector) >= matSmallestTurn)
    Fail(233, u"Can't reach desired tool direction (%1)", ToolVectorDetail(aim.vector).c_str());
  end.space.vector = aim.vector;
  if (!tolerances.IsParallelAt(angles_.AngleTo(ToolVector(), end.space.vector)) && chain.kinematicType == 1)
    Fail(234, u"Can't reach desired tool direction (%1) . There are no rotary axes",
         ToolVectorDetail(aim.vector).c_str());
  SolveLinearAxes(plan, aim.point, end);
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i)
    if ((solvedRecords_ >> i & 1u) == 0u) end.coords[i].Clear();

  // The end's feed rate, as the linearisation gives it to a move that needs
  // no subdivision: from the connected position.
  if (connected.computed != 0) {
    end.feedRate = RecalculateFeedrate(connected, end, defaultFeedrate);
    if (linearizationNeeded != 0) end.space.feed = 1.0;  // its parameter along the move
  } else {
    end.feedRate = defaultFeedrate;
  }
  end.computed = 1;
  mxsLinearizationSequence::Rewind(next);
  return 1;
}

bool mxsProcessor::StandsAt(const MachinePlan& plan, const mtkInternalCoordSet& coords) const {
  // Posing the chain changes nothing when the set's only axis records are
  // the slides' at the values their joints hold; any other set is posed.
  if (!reuseMachinePlan) return false;
  const Slides& slides = plan.slides;
  for (int k = 0; k < slides.otherCount; ++k) {
    const std::int32_t type = coords[slides.others[k]].type;
    if (type == mtkJointLinear || type == mtkJointRotary) return false;
  }
  for (int k = 0; k < slides.count; ++k) {
    const mtkJointCoord& record = coords[slides.records[k]];
    // SetCoordinates's own test: a joint this near the value is not moved.
    if (record.type != mtkJointLinear ||
        !(std::fabs(slides.joints[k]->coordinate.value - record.value) < matZeroTolerance))
      return false;
  }
  return true;
}

const mxsProcessor::MachinePlan& mxsProcessor::Replan() {
  MachinePlan& plan = plan_;
  plan = MachinePlan();
  plan.serial = chain.StructureSerial();
  plan.jointCount = chain.joints.size();

  // The entries GetAxisValues writes: letters in the order in which their
  // first axes come in allAxes.
  const mtkMachineCoordSet& set = chain.axes;
  const std::size_t entries = std::min(set.names.size(), set.values.size());
  for (const auto& axis : chain.allAxes) {
    if (plan.axisCount == entries) break;
    const mtkJointCoord& coordinate = axis->coordinate;
    if (coordinate.name.empty() || coordinate.name[0] != set.names[plan.axisCount]) continue;
    plan.axisRotary[plan.axisCount] = coordinate.type == mtkJointRotary;
    plan.axisJoints[plan.axisCount++] = axis.get();
  }

  Slides& slides = plan.slides;
  int i = 0;
  for (const auto& each : chain.joints) {
    if (i == mtkInternalCoordSet::kSize) break;
    const mtkJointCoord& coordinate = each->coordinate;
    if (coordinate.type == mtkJointLinear && (coordinate.locked == 0)) {
      slides.records[slides.count] = i;
      slides.joints[slides.count++] = each.get();
      slides.recordBits |= 1u << i;
    } else {
      slides.others[slides.otherCount++] = i;
    }
    ++i;
  }
  return plan;
}

const matLinear3Solver& mxsProcessor::SlideSolver(const Slides& slides) {
  const matVector3D& u = slides.joints[0]->world.vector;
  const matVector3D& v = slides.joints[1]->world.vector;
  const matVector3D& w = slides.joints[2]->world.vector;
  if (!slideSolverReady_ || !reuseMachinePlan || !matIsIdentical(u, solverDirections_[0]) ||
      !matIsIdentical(v, solverDirections_[1]) || !matIsIdentical(w, solverDirections_[2])) {
    slideSolver_.Prepare(u, v, w);
    solverDirections_[0] = u;
    solverDirections_[1] = v;
    solverDirections_[2] = w;
    slideSolverReady_ = true;
  }
  return slideSolver_;
}

matVector3D mxsProcessor::ToolTip() {
  if ((chain.framesValid == 0) || !reuseMachinePlan) return chain.GetToolTip();
  if (!toolTipReady_ || toolTipFrames_ != chain.FrameUpdates()) {
    toolTip_ = chain.GetToolTip();
    toolTipFrames_ = chain.FrameUpdates();
    toolTipReady_ = true;
  }
  return toolTip_;
}

matVector3D mxsProcessor::ToolVector() {
  if ((chain.framesValid == 0) || !reuseMachinePlan) return chain.GetToolVector();
  if (!toolVectorReady_ || toolVectorFrames_ != chain.TurningUpdates()) {
    toolVector_ = chain.GetToolVector();
    toolVectorFrames_ = chain.TurningUpdates();
    toolVectorReady_ = true;
  }
  return toolVector_;
}

void mxsProcessor::SolveLinearAxes(const matVector3D& target, mtkPosition& out) {
  SolveLinearAxes(Plan(), target, out);
}

void mxsProcessor::SolveLinearAxes(const MachinePlan& plan, const matVector3D& target, mtkPosition& out) {
  chain.UpdateJointFrames();
  const matVector3D d = target - ToolTip();
  solvedRecords_ = plan.slides.recordBits;
  MoveSlides(plan, d, out);
}

void mxsProcessor::MoveSlides(const MachinePlan& plan, const matVector3D& d, mtkPosition& out) {
  const Slides& slides = plan.slides;
  // Each slide's record in `out` is its joint's coordinate at the value it
  // moves to.
  if (d.SquaredLength() >= matZeroTolerance) {
    if (slides.count != 3) Fail(228, u"Wrong number of linear axes. Three only possible.");
    matVector3D solution;
    if (SlideSolver(slides).Solve(d, solution) == 0)
      Fail(230, u"Can't find linear machine coordinates to reach the aim tool position");
    for (int k = 0; k < 3; ++k) {
      const mtkJointCoord& coordinate = slides.joints[k]->coordinate;
      out.coords[slides.records[k]].CopyRecordWithValue(coordinate, coordinate.value + solution.Component(k));
    }
    for (int k = 0; k < 3; ++k) {
      const mtkJointCoord& moved = out.coords[slides.records[k]];
      if (moved.limitState == mtkAboveMaximum || moved.limitState == mtkBelowMinimum)
        Fail(229, u"Linear axis coordinate limit exceeded. %1.", CoordinateDetail(moved, 1.0).c_str());
    }
    std::uint32_t moved = 0;  // bit i: joint i moved
    for (int k = 0; k < 3; ++k) {
      mtkJoint& slide = *slides.joints[k];
      const double to = out.coords[slides.records[k]].value;
      // SetValue's own first test, without the call: a slide this near the
      // value stays as it is (most moves move one or two slides).
      if (reuseMachinePlan && std::fabs(slide.coordinate.value - to) < matZeroTolerance) continue;
      if (slide.SetValue(to, mtkJoint::kUnitAsIs) != 0) moved |= 1u << slides.records[k];
    }
    if (moved != 0u) {
      chain.framesValid = 0;
      // The frames were brought up to date before; only these slides moved.
      chain.UpdateJointFramesAfterLinearMoves(moved);
    }
  } else {
    for (int k = 0; k < slides.count; ++k) {
      const mtkJointCoord& coordinate = slides.joints[k]->coordinate;
      out.coords[slides.records[k]].CopyRecordWithValue(coordinate, coordinate.value);
    }
  }

  out.space.point = ToolTip();
  ComputeOutputPoint(out);
  CopyAxisValues(plan, out.axes);
  out.computed = 1;
}

void mxsProcessor::CopyAxisValues(const MachinePlan& plan, mtkMachineCoordSet& axes) {
  // Into a set of the same letters and size, every entry of which the plan
  // knows, the values go straight from the axes. The chain's own set is
  // filled by GetAxisValues whenever it is asked for, so it is left as it is.
  // A set of other letters or size (a position reset for the move) takes
  // the letters and the size first, as the copy would give them.
  const mtkMachineCoordSet& set = chain.axes;
  const std::size_t count = plan.axisCount;
  if (set.values.size() != count) {
    mxsCopyAxes(chain.GetAxisValues(), axes);
    return;
  }
  if (!mtkSameShortText(axes.names, set.names)) axes.names = set.names;
  // Written while the set has room, without counting it first; a set of
  // another size takes the size and is written again.
  const auto write = [&] {
    auto to = axes.values.begin();
    const auto end = axes.values.end();
    std::size_t entry = 0;
    for (; entry < count && to != end; ++entry, ++to) {
      const double value = plan.axisJoints[entry]->coordinate.value;
      *to = plan.axisRotary[entry] ? value * mtkDegreesPerRadian : value;
    }
    return entry == count && to == end;
  };
  if (write()) return;
  axes.values.resize(count);
  write();
}
