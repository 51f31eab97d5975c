#include "engine/foundation/geometry/mtkPosition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/mtkSameShortText.h"

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
// Beyond this many radians from the reference, whole turns are taken off at
// once: stepping turn by turn would take too long, or never end where a turn
// is below the value's precision.
constexpr double kSteppingReach = 1024.0 * kTurn;
constexpr double kAtLimitFactor = 1e10;

// The name of a record copy, taken last and out of line: the copy's other
// members are a few stores, and a call in their midst would make every
// copy save and restore registers for the rare one that takes a new name.
[[gnu::noinline]] void TakeName(utlBstring& name, const utlBstring& source) { name = source; }

}  // namespace

void mtkJointCoord::CopyRecord(const mtkJointCoord& source) {
  type = source.type;
  maximum = source.maximum;
  minimum = source.minimum;
  initial = source.value;
  value = source.value;
  limitState = HasNoLimits() ? mtkUnlimited : LimitStateOf(value);
  locked = source.locked;
  if (!mtkSameShortText(name, source.name)) TakeName(name, source.name);
}

void mtkJointCoord::CopyRecordWithValue(const mtkJointCoord& source, double v) {
  const double kept = source.locked != 0 ? source.value : v;
  type = source.type;
  maximum = source.maximum;
  minimum = source.minimum;
  locked = source.locked;
  initial = value = kept;
  limitState = HasNoLimits() ? mtkUnlimited : LimitStateOf(value);
  if (this != &source && !mtkSameShortText(name, source.name)) TakeName(name, source.name);
}

void mtkJointCoord::Define(const utlBstring& axisName, std::int32_t axisType, double axisValue, double axisMinimum,
                           double axisMaximum, std::int32_t isLocked) {
  name = axisName;
  type = axisType;
  initial = axisValue;
  minimum = axisMinimum;
  maximum = axisMaximum;
  locked = 0;
  limitState = HasNoLimits() ? mtkUnlimited : mtkWithinLimits;
  SetValue(axisValue);
  locked = isLocked;
}

mtkJointCoord mtkJointCoord::Difference(const mtkJointCoord& a, const mtkJointCoord& b) {
  mtkJointCoord difference(a);
  difference.SetValue(a.value - b.value);
  return difference;
}

double mtkJointCoord::LimitFactor() const {
  switch (limitState) {
    case mtkAboveMaximum: return kAtLimitFactor + (value - maximum);
    case mtkBelowMinimum: return kAtLimitFactor + (minimum - value);
    case mtkWithinLimits: {
      if (std::fabs(maximum - minimum) < kLimitBand) return 1.0;
      const double toMaximum = maximum - value, toMinimum = value - minimum;
      if (std::fabs(toMaximum) < kLimitBand || std::fabs(toMinimum) < kLimitBand) return kAtLimitFactor;
      return std::max(toMaximum, toMinimum) / std::min(toMaximum, toMinimum);
    }
    default: return 0.0;
  }
}

int mtkJointCoord::FitLimits(double& v) const {
  if (v < minimum - kLimitBand) return 0;
  if (v < minimum) {
    v = minimum;
    return 1;
  }
  if (v <= maximum) return 1;
  if (v <= maximum + kLimitBand) {
    v = maximum;
    return 1;
  }
  return 0;  // above the band, or no number
}

int mtkJointCoord::NormalizeNear(double& v, double reference) const {
  if (type != mtkJointRotary) return 0;
  const double offset = v - reference;
  if (!std::isfinite(offset)) return 0;
  if (std::fabs(offset) > kSteppingReach) v = reference + std::fmod(offset, kTurn);
  while (v - reference > std::numbers::pi) v -= kTurn;
  while (v - reference < -std::numbers::pi) v += kTurn;
  return FitLimits(v);
}

int mtkJointCoord::WrapIntoLimits(double& v) const {
  if (maximum < v) v -= kTurn;
  else if (minimum > v)
    v += kTurn;
  return FitLimits(v);
}
