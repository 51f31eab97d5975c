#include "engine/foundation/geometry/matChordStep.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/geometry/matNumericFloors.h"

double matChordStep(double radius, double tolerance) {
  // Past the diameter the cosine leaves [-1, 1]; a NaN fails both tests.
  const double cosine = radius > matZeroTolerance ? 1 - tolerance / radius : 2.0;
  return cosine >= -1 && cosine <= 1 ? std::acos(cosine) : 0.0;
}

int matChordCount(double sweep, double radius, double tolerance) {
  const double step = matChordStep(radius, tolerance);
  if (!(step > 0) || !std::isfinite(sweep)) return 1;
  return static_cast<int>(std::min(std::floor(std::fabs(sweep) / step) + 1, matMostChords));
}
