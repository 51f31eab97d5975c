/*
 * Tests a circle's axis for unit length and measures how far a point lies off its cylinder, which
 * relies on that axis being normalised.
 */
#include "engine/processing/processors/corInputCircle.h"

#include <cmath>

bool corInputCircle::AxisIsUnit() {
  const double length = axis.Length();
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(std::fabs(length - 1.0) <= kAxisLengthSlack)) return false;
  axis = axis / length;
  return true;
}

double corInputCircle::Miss(const matVector3D& point) const {
  const matVector3D fromCentre = point - centre;
  const matVector3D across = fromCentre - axis * axis.Dot(fromCentre);
  return std::fabs(across.Length() - radius);
}
