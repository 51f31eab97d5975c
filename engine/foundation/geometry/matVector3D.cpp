#include "engine/foundation/geometry/matVector3D.h"

void matVector3D::Normalize() {
  const double length = Length();
  if (length >= matZeroTolerance) {
    x /= length;
    y /= length;
    z /= length;
  }
}

double matVector3D::AngleTo(const matVector3D& other) const {
  constexpr double kDegenerate = 1e-14;  // squared length
  if (SquaredLength() < kDegenerate) return matUndefinedAngle;
  if (other.SquaredLength() < kDegenerate) return matUndefinedAngle;
  return std::atan2(Cross(other).Length(), Dot(other));
}
