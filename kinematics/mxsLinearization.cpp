// Linearisation: intermediate machine positions between the two ends of a
// move until, between every two neighbours, linear motion of the axes keeps
// the tool point and the tool direction within the interpolation
// tolerances.
#include <algorithm>
#include <cmath>

#include "compat/text/numbers.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsProcessor.h"
#include "kinematics/mxsTerminateEvent.h"

namespace {

using Sequence = mxsLinearizationSequence;

// After a partial position, how often one step may be split before it is
// taken as it stands: near a singular pose the splits may not converge.
constexpr int kMostSplitsOfAStep = 48;

// The fields of a position that a solve may leave as they stand.
void CopyFieldsLeftBySolve(const mtkPosition& from, mtkPosition& to) {
  to.outputPoint = from.outputPoint;
  to.singular = from.singular;
  to.computed = from.computed;
  to.feedRate = from.feedRate;
  to.keep = from.keep;
}

}  // namespace

int mxsProcessor::LinearizeMove(const mtkPosition& end, int noLinearization) {
  Sequence::Slot& next = sequence.Next();
  const Sequence::Entry endEntry = sequence.Append(next, end);
  mtkPosition& e = Sequence::ValueOf(endEntry);
  if (LastConnected().computed == 0) {
    e.feedRate = defaultFeedrate;
    e.computed = 1;
    return 1;
  }
  const Sequence::Entry startEntry = Sequence::PreviousOf(endEntry);
  mtkPosition& s = Sequence::ValueOf(startEntry);
  e.feedRate = RecalculateFeedrate(s, e, defaultFeedrate);
  e.computed = 1;
  if ((linearizationNeeded == 0) || (noLinearization != 0)) return 1;

  if (chain.rotaryAxes.size() >= 3) {
    if (messages) messages->ErrorText(1, 1, u"Linearization for 6+ -axes kinematics' in not available at the moment");
    throw utlReportedError();
  }

  s.space.feed = 0.0;
  e.space.feed = 1.0;
  // The probe is solved straight into the spare entry that inserting it
  // would copy it into, when there is one. That entry starts from what the
  // solve may leave of the probe's own position and hands it back; it is
  // settled as a copy would be when the move leaves it in the sequence
  // (nothing before reads what settling changes).
  mtkPosition* const inPlace = sequence.Spare();
  struct SettleOnExit {
    mtkPosition* probe = nullptr;
    ~SettleOnExit() {
      if (probe) probe->coords.SettleAsCopies();
    }
  } settle;
  int probed = kUnsolved;
  if (inPlace) {
    CopyFieldsLeftBySolve(probe_, *inPlace);
    try {
      probed = SolveBetween(s, e, s, e, *inPlace, 0.5);
    } catch (...) {
      CopyFieldsLeftBySolve(*inPlace, probe_);
      throw;
    }
    CopyFieldsLeftBySolve(*inPlace, probe_);
  } else {
    probed = SolveBetween(s, e, s, e, probe_, 0.5);
  }
  if (probed == kUnsolved) return 0;
  // A partial middle (out of a singular pose) does not go in; the move is
  // split from its start as after any partial position.
  const bool probeIn = probed != kPartlySolved;
  Sequence::Entry probeEntry;
  if (probeIn && inPlace) {
    probeEntry = sequence.InsertSpareAfter(startEntry);
    settle.probe = inPlace;
  } else if (probeIn) {
    probeEntry = sequence.InsertAfter(startEntry, probe_);
  }

  Sequence::Entry cursor = startEntry;
  bool pending = false, inserted = false;
  int partialPositions = probeIn ? 0 : 1;  // met in this move
  int splitsOfThisStep = 0;                // of the step from the cursor on
  // A partial position may stand off the move's turn: no step from it, however
  // short, then keeps the direction's tolerance, but the tool tip still must
  // keep its own, or the first step after it cuts off the line.
  bool tipOnly = false;
  const auto flush = [&] {
    if (pending) {
      sequence.InsertAfter(cursor, pending_);
      pending = false;
      inserted = true;
      pending_.Reset();
    }
    RecalculateSequenceFeedrates(Sequence::NextOf(cursor), 0.0);
  };

  for (int steps = 0; cursor != next.list.Last() && !mxsIsTerminateRequested(); ++steps) {
    if (steps == maxSubdivisionSteps)
      Fail(240, u"Linearization of a move did not finish within %1 steps",
           qvtext::FormatIntU16(maxSubdivisionSteps).c_str());
    mtkPosition& a = Sequence::ValueOf(cursor);
    mtkPosition& b = pending ? pending_ : Sequence::ValueOf(Sequence::NextOf(cursor));
    const double split = DeviationTest(s, e, a, b, probe_, 0.5, tipOnly);
    bool unending = split >= 0.0 && partialPositions > 0 && ++splitsOfThisStep > kMostSplitsOfAStep;
    if (unending && !tipOnly) {
      // The step is split again for the tool tip alone, from the entry after
      // the cursor.
      tipOnly = true;
      splitsOfThisStep = 0;
      pending = false;
      pending_.Reset();
      continue;
    }
    if (unending && pending) {
      // The step to the entry after the cursor is taken as it stands.
      pending = false;
      pending_.Reset();
    }
    if (split < 0.0 || unending) {
      flush();
      cursor = Sequence::NextOf(cursor);
      splitsOfThisStep = 0;
      tipOnly = false;
      continue;
    }
    pending = true;
    const int solved = SolveBetween(s, e, a, b, probe_, split);
    if (solved == kUnsolved) return 0;
    mxsCopyPosition(probe_, pending_);
    if (solved == kPartlySolved) {
      // The partial position goes in, and the step after it is tested as
      // any other (within the bound above), so that it keeps the tolerance
      // and this move's feed.
      ++partialPositions;
      flush();
      cursor = Sequence::NextOf(cursor);
      splitsOfThisStep = 0;
    }
  }

  // Each half of the move may keep within the tolerances while the whole
  // does not: a small turn of a rotary axis over a long move leaves the line
  // by most at its middle, four times as far as each half does. The probe
  // goes only when the move's own middle keeps within them.
  const bool walked = cursor == next.list.Last();  // not stopped by the terminate event
  if (!inserted && walked && probeIn && RotaryAxesTurn(s, e) && DeviationTest(s, e, s, e, probe_, 0.5) >= 0.0)
    inserted = true;
  if (!inserted) {
    settle.probe = nullptr;
    if (probeIn) sequence.Erase(probeEntry, 1);
    // The end's feed goes back to the step from the start.
    RecalculateSequenceFeedrates(endEntry, 0.0);
  }
  return 1;
}

bool mxsProcessor::RotaryAxesTurn(const mtkPosition& from, const mtkPosition& to) const {
  const int joints = std::min(static_cast<int>(chain.joints.size()), mtkInternalCoordSet::kSize);
  for (int i = 0; i < joints; ++i)
    if (from.coords[i].type == mtkJointRotary && from.coords[i].value != to.coords[i].value) return true;
  return false;
}

int mxsProcessor::SolveBetween(const mtkPosition& p, const mtkPosition& q, mtkPosition& a, mtkPosition& b,
                               mtkPosition& out, double t) {
  out.space.Interpolate(mtkSpacePosition::kAlongMove, p.space, q.space, a.space, b.space, t);
  const mtkSpacePosition aim = out.space;
  // The start set of the rotary search, which reads its rotary records only.
  midpoint_.SelectMidpoint(a.coords, b.coords, mtkJointRotary);
  int checkFlag = 1;
  const int result = CalculatePosition(aim, midpoint_, a, b, out, checkFlag);
  out.space.feed = aim.feed;
  if (result == 0 || result == kUnsolved) return kUnsolved;
  return result == kPartlySolved ? kPartlySolved : kSolved;
}

double mxsProcessor::DeviationTest(const mtkPosition& p, const mtkPosition& q, const mtkPosition& a,
                                   const mtkPosition& b, mtkPosition& out, double t, bool tipOnly) {
  out.space.Interpolate(mtkSpacePosition::kAlongMove, p.space, q.space, a.space, b.space, t);
  // Posed from the midpoint's types and values alone, in the set that
  // SolveBetween fills whole before it reads it.
  midpoint_.SetPosedMidpoint(a.coords, b.coords);
  chain.SetCoordinates(midpoint_, mtkKinematicChain::kAllAxes);
  mtkSpacePosition tool;
  chain.GetToolPosition(tool);

  const matTolerances& tolerances = matGlobalTolerances();
  const double angularTolerance = tolerances.interpolationAngular;
  const double linearTolerance = tolerances.interpolationLinear;
  // An angle surely within the tolerance needs no arctangent: it counts as none.
  const matAngleParts angleParts(tool.vector, out.space.vector);
  double angular =
      tipOnly || (angleParts.dot > 0.0 && angleParts.IsSurelyWithin(angularTolerance)) ? 0.0 : angleParts.Angle();
  if (angular <= angularTolerance) angular = 0.0;
  double linear = (tool.point - out.space.point).Length();
  if (linear <= linearTolerance) linear = 0.0;
  if (angular == 0.0 && linear == 0.0) return -1.0;

  const bool linearDominates = angular / angularTolerance < linear / linearTolerance;
  const double deviation = linearDominates ? linear : angular;
  const double tolerance = linearDominates ? linearTolerance : angularTolerance;
  const double theta = a.space.vector.AngleTo(b.space.vector);
  if (theta <= angularTolerance) return 0.5;
  return 1.9 * std::acos(1.0 - (1.0 - std::cos(theta / 2)) * tolerance / deviation) / theta;
}
