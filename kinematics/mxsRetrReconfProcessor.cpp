/*
 * Finds where along a move a rotary axis reaches its limit and lays out the positions that draw
 * the tool back, turn the axis and bring the tool in again. Solve stores the start and the
 * solution beyond the limit, then derives the limit's direction and fraction of the move. Plan
 * spreads poses from there over the later positions, and ResetAxisLimit tries to fill the transfer
 * by whole turns. They share the positions, limitIndex and above, so Solve must have prepared them
 * first. Plan clears the transfer's computed mark, so running it after ResetAxisLimit would undo
 * that mark.
 */
#include "kinematics/mxsRetrReconfProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/mtkReportText.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/mxsPositionCopy.h"
#include "kinematics/mxsProc4axis.h"

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
constexpr std::int32_t kTwoRotaryAxes = 4;  // kinematic types below have at most one rotary axis

}  // namespace

mxsRetrReconfProcessor::mxsRetrReconfProcessor(mxsProc4axis* fourAxisEngine) : engine(fourAxisEngine) {
  ResetPositions();
}

void mxsRetrReconfProcessor::ResetPositions() {
  state = kIdle;
  for (mtkPosition& position : positions) {
    position.Reset();
    position.keep = 1;
  }
  limitIndex = -1;
  limitCoordinate = nullptr;
  limitValue = 0.0;
}

void mxsRetrReconfProcessor::ResetSettings() {
  enabled = 0;
  withoutRetract = 0;
  minimisation = 0;
  withdrawal = -1.0;
  plungeCoefficient = 0.1;
  retractRate = 0.0;
  plungeRate = 0.0;
  rotationsLimit = 1;
  ResetPositions();
}

void mxsRetrReconfProcessor::Configure(std::int32_t isEnabled, std::int32_t isWithoutRetract,
                                       std::int32_t isMinimisation, std::int32_t rotations, double withdrawalDistance,
                                       double plungeFraction, double retract, double plunge) {
  // Switching off leaves the other settings and any prepared positions as they stand.
  if (isEnabled == 0) {
    enabled = 0;
    return;
  }
  enabled = 1;
  withoutRetract = isWithoutRetract;
  rotationsLimit = rotations;
  // Minimisation counts only together with a retract, so after Configure the early return in
  // ResetAxisLimit cannot bypass its failure for withoutRetract.
  minimisation = (isMinimisation != 0) && (isWithoutRetract == 0) ? 1 : 0;
  withdrawal = withdrawalDistance;
  plungeCoefficient = plungeFraction;
  retractRate = retract;
  plungeRate = plunge;
}

void mxsRetrReconfProcessor::CoDetermineRates(double retract, double plunge) {
  // A rate is filled in only while it is not yet positive: with retractRate at 0 a call with 500
  // sets 500, and a later call with 300 changes nothing.
  if (retract > 0.0 && !(retractRate > 0.0)) retractRate = retract;
  if (plunge > 0.0 && !(plungeRate > 0.0)) plungeRate = plunge;
}

void mxsRetrReconfProcessor::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2) const {
  // The report depends on messages, the throw does not: Solve goes on to use the index it has just
  // checked and relies on this call not returning.
  if (messages) messages->Error(1, number, format, a1, a2);
  throw utlReportedError();
}

void mxsRetrReconfProcessor::FailFor(const mtkSpacePosition& aim, const mtkJointCoord& coordinate,
                                     std::int32_t isAbove) const {
  // The axis limit first: that is what the move cannot do. The retract is
  // only the machine's way round limits, which the CAM did not ask for.
  const utlBstring detail =
      u"Move to X = " + mtkFormatFixed(aim.point.x) + u"; Y = " + mtkFormatFixed(aim.point.y) + u"; Z = " +
      mtkFormatFixed(aim.point.z) + u", tool vector X = " + mtkFormatFixed(aim.vector.x) + u"; Y = " +
      mtkFormatFixed(aim.vector.y) + u"; Z = " + mtkFormatFixed(aim.vector.z) + u": 'Machine " + coordinate.name +
      u"' passes its " + (isAbove != 0 ? u"maximum " : u"minimum ") +
      mtkFormatFixed((isAbove != 0 ? coordinate.maximum : coordinate.minimum) * mtkDegreesPerRadian) + u" degrees";
  Fail(236, u"Rotary axis coordinate limit exceeded. %1, and no retract and reconfigure of the machine goes round it.",
       detail.c_str());
}

int mxsRetrReconfProcessor::Solve(const mtkPosition& start, const mtkPosition& out) {
  if (state == kPrepared) {
    // A second limit within the move: the coordinate out of its limits now.
    int index = -1;
    out.coords.MaxLimitFactor(&index);
    // When no coordinate stands out, the axis that met the first limit is named instead.
    if (index < 0) index = limitIndex;
    if (index < 0) Fail(236, u"Retract and Reconfigure cannot be processed.");
    const mtkJointCoord& coordinate = out.coords[index];
    FailFor(At(kBeyond).space, coordinate, coordinate.limitState == mtkAboveMaximum ? 1 : 0);
  }
  mtkPosition& p0 = At(kStart);
  mtkPosition& p1 = At(kLimit);
  mtkPosition& p6 = At(kBeyond);
  // Both ends are stored before any check, so a return of 0 further down has still replaced them.
  mxsCopyPosition(start, p0);
  mxsCopyPosition(out, p6);

  // The coordinate that left its limits; one within them gives no limit to work from.
  int index = -1;
  p6.coords.MaxLimitFactor(&index);
  if (index < 0) return 0;
  mtkJointCoord& beyond = p6.coords[index];
  if (beyond.limitState == mtkAboveMaximum) {
    above = 1;
    limitValue = beyond.maximum;
  } else if (beyond.limitState == mtkBelowMinimum) {
    above = 0;
    limitValue = beyond.minimum;
  } else {
    return 0;
  }
  // The fraction of the rotation at which the limit is reached; without a
  // rotation or a change of direction there is none.
  const double rotation = beyond.value - p0.coords[index].value;
  // The first test also keeps a zero divisor out of the fraction below.
  if (std::fabs(rotation) < matZeroTolerance || p0.space.vector.AngleTo(p6.space.vector) < matZeroTolerance) return 0;
  limitIndex = index;
  // This points into the stored kBeyond position, so it follows later changes to that record, and
  // ResetPositions has to clear it.
  limitCoordinate = &beyond;
  // A turn from 80 to 120 degrees with the limit at 90 gives t = (90 - 80) / 40 = 0.25.
  const double t = (limitValue - p0.coords[index].value) / rotation;

  // The other axes start from the solution beyond the limit; only the limited one is pulled back.
  p1.coords.Assign(p6.coords);
  p1.computed = 0;
  p1.coords[index].SetValue(limitValue);
  mtkKinematicChain& chain = *engine->chain;
  // The frames must match the limit pose before the tool vector is read. SolveRotaryAxes puts the
  // start's rotary values back into the chain afterwards.
  chain.SetCoordinates(p1.coords, mtkKinematicChain::kRotaryAxesOnly);
  chain.UpdateJointFrames();

  // With at most one rotary axis, holding it at the limit settles the direction, so there is no
  // arc to search and t stands as the fraction.
  if (chain.kinematicType < kTwoRotaryAxes) {
    p1.space.vector = chain.GetToolVector();
    p1.space.feed = t;
    state = kPrepared;
    return 1;
  }

  // The direction on the arc of the move that the other axis reaches with
  // this one at its limit.
  mtkInternalCoordSet others = p1.coords;
  others[index].Clear();
  matVector3D direction;
  const double reached = engine->ReachableOnArc(p0.space.vector, others, p6.space.vector, t, direction);
  // The state is not set to kPrepared here, and SolveRotaryAxes takes that together with the 0 as
  // unsolved.
  if (reached == mxsProc4axis::kNotOnArc) return 0;
  p1.space.vector = direction;
  state = kPrepared;
  // Prepared but returning 0: the caller keeps this axis and solves again for the limit direction,
  // whereas a return of 1 makes it drop the axis and go on with one fewer.
  if (reached == mxsProc4axis::kParallelToAxis) {
    p1.space.feed = t;
    return 0;
  }
  p1.space.feed = reached;
  return 1;
}

int mxsRetrReconfProcessor::ResetAxisLimit() {
  if (minimisation != 0) return kSolveNewConfiguration;
  // Needs the limitIndex that Solve sets; after ResetPositions it is -1 and no valid subscript.
  const mtkJointCoord& record = At(kBeyond).coords[limitIndex];
  // The whole turns that fit in half the range, towards its inside.
  long turns = std::lround((record.maximum - record.minimum) / (2.0 * kTurn)) * (above != 0 ? -1 : 1);
  // The count is rounded to the nearest: limits of -200 and 200 degrees give 400 / 720 = 0.56,
  // hence one turn, negative when the maximum was passed; -120 to 120 gives 0.33 and none.
  // std::clamp requires rotationsLimit to be zero or more, and zero rules out turning.
  turns = std::clamp<long>(turns, -rotationsLimit, rotationsLimit);
  if (turns != 0) {
    mtkPosition& transfer = At(kTransfer);
    // The retract position must already hold its coordinates, since the transfer is that position
    // with one axis turned.
    mxsCopyPosition(At(kRetract), transfer);
    mtkJointCoord& turned = transfer.coords[limitIndex];
    turned.SetValue(At(kRetract).coords[limitIndex].value + static_cast<double>(turns) * kTurn);
    mtkKinematicChain& chain = *engine->chain;
    chain.SetCoordinates(transfer.coords, mtkKinematicChain::kAllAxes);
    mxsCopyAxes(chain.GetAxisValues(), transfer.axes);
    transfer.computed = 1;  // whole turns leave the tool pose as it was
    return kTurnedByWholeTurns;
  }
  if (withoutRetract != 0)
    Fail(237,
         u"Can't  reset axis limit %1=%2 degrees during reconfiguration without a retract procedure as the interval "
         u"between the limits is too narrow.",
         record.name.c_str(), mtkFormatFixed(record.value * mtkDegreesPerRadian).c_str());
  return kSolveNewConfiguration;
}

void mxsRetrReconfProcessor::Plan() {
  const mtkPosition& limit = At(kLimit);
  mtkPosition& retract = At(kRetract);
  mtkPosition& approach = At(kApproach);
  mtkPosition& back = At(kReturn);
  back.space = limit.space;
  back.computed = 0;
  retract.space = limit.space;
  // With the limit point at z = 10, the tool along +z, a withdrawal of 50 and a coefficient of
  // 0.1, the retract stands at z = 60 and the approach at 10 + 5 = 15.
  if (withoutRetract == 0) {
    retract.space.point = limit.space.point + withdrawal * limit.space.vector;
    approach.space = back.space;
    approach.space.point = back.space.point + withdrawal * plungeCoefficient * back.space.vector;
    approach.space.vector = limit.space.vector;
  } else {
    retract.computed = 0;
  }
  // Copied only after the retract point is final, so the reconfiguration takes place at the
  // withdrawn point, or at the limit point itself without a retract.
  At(kTransfer).space = retract.space;
  At(kTransfer).computed = 0;
  At(kAim).space = At(kBeyond).space;
  At(kAim).computed = 0;
}
