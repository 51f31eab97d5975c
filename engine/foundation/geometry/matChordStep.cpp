#include "engine/foundation/geometry/matChordStep.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/geometry/matNumericFloors.h"

double matChordStep(double radius, double sag) {
  if (!(radius > matZeroTolerance) || !(sag > 0)) return 0.0;  // a NaN fails both tests
  // The sine of a quarter of the step, squared; past the diameter no chord
  // has that sagitta.
  const double share = sag / (2 * radius);
  return share <= 1 ? 4 * std::asin(std::sqrt(share)) : 0.0;
}

double matChordRoundingMargin(double resolution) { return resolution > 0 ? 0.5 * std::sqrt(3.0) * resolution : 0.0; }

double matChordSag(double tolerance, double resolution) {
  return std::max(tolerance - matChordRoundingMargin(resolution), tolerance / 2);
}

int matChordCount(double sweep, double radius, double tolerance, double resolution) {
  const double step = matChordStep(radius, matChordSag(tolerance, resolution));
  if (!(step > 0) || !std::isfinite(sweep)) return 1;
  return static_cast<int>(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, matMostChords));
}
