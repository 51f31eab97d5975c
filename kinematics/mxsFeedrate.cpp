// Feed-rate recalculation: the feed of each step of a move from the
// distance between its two positions, by the configured mode, kept within
// the configured limits.
#include <algorithm>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsProcessor.h"

namespace {

// Stored modes (the interface's modes 0 to 3 plus one).
constexpr std::int32_t kMachinePointFeed = 2;
constexpr std::int32_t kTimeFeed = 3;
constexpr std::int32_t kTimeFeedWithRotation = 4;

}  // namespace

// Gives the feed for the step between two positions. The early returns skip the limits, so the
// base or 0 can come back from them even when it lies outside.
double mxsProcessor::RecalculateFeedrate(const mtkPosition& previous, const mtkPosition& current, double base) const {
  if (base <= 0.0) return 0.0;
  if (previous.space.vector.IsZero(matZeroTolerance)) return base;
  const matTolerances& tolerances = matGlobalTolerances();
  double d = (current.space.point - previous.space.point).Length();
  // A step this short either keeps the tool direction, and with it the base, or is a turn in
  // place. For a turn, d becomes exactly 0, which the exact comparison below relies on.
  if (d < tolerances.linear) {
    if (tolerances.IsSameDirection(previous.space.vector, current.space.vector)) return base;
    d = 0.0;
  }

  const mtkTemplateKinematicsData& settings = reader.configuration;
  const double minimum = settings.feedrateLimits[0];
  const double maximum = settings.feedrateLimits[1];
  double f = base;
  switch (settings.feedrateMode) {
    case kMachinePointFeed:
      if (d == 0.0) f = maximum != 0.0 ? maximum : base;
      else
        f = base * (current.outputPoint - previous.outputPoint).Length() / d;
      break;
    case kTimeFeed: f = d < matZeroTolerance ? (maximum > 0.0 ? maximum : base) : base / d; break;
    // The weighted change of direction counts as distance. A quarter turn in place changes the
    // vector by √2, so a coefficient of 1 turns 100 into about 70.7.
    case kTimeFeedWithRotation: {
      const matVector3D turn = current.space.vector - previous.space.vector;
      const double rotated =
          (current.space.point - previous.space.point + settings.feedrateCoefficient * turn).Length();
      // Taking the larger length keeps a turn that runs against the travel from shortening the
      // step.
      const double m = std::max(d, rotated);
      if (m < matZeroTolerance) return 0.0;
      f = base / m;
      break;
    }
    default: break;
  }

  // A negative maximum switches that limit off, whereas 0 still cuts.
  if (f < minimum && minimum >= 0.0) return minimum;
  if (maximum >= 0.0 && f > maximum) return maximum;
  return f;
}

// The entry needs a predecessor in its sequence, as the step is measured from there.
void mxsProcessor::RecalculateSequenceFeedrates(mxsLinearizationSequence::Entry entry, double base) {
  mtkPosition& position = mxsLinearizationSequence::ValueOf(entry);
  const mtkPosition& previous = mxsLinearizationSequence::ValueOf(mxsLinearizationSequence::PreviousOf(entry));
  position.feedRate = RecalculateFeedrate(previous, position, base > 0.0 ? base : defaultFeedrate);
  position.computed = 1;
}
