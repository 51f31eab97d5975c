/*
 * Scales a vector to unit length, measures the angle between two directions and turns a vector
 * about an axis through the origin.
 */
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
  // Both arguments carry the factor |a|·|b|, so neither vector needs normalising: (1, 1, 0)
  // against (1, 0, 0) gives atan2(1, 1) = π/4.
  return std::atan2(Cross(other).Length(), Dot(other));
}

matVector3D matVector3D::RotateAroundAxis(const matVector3D& axis, double angle) const {
  // The test is per component, so a finite axis that gets past it is longer than the tolerance and
  // Normalize does divide.
  if (axis.IsZero(matZeroTolerance)) return *this;
  matVector3D n = axis;
  n.Normalize();
  const double s = std::sin(angle), c = std::cos(angle), t = 1.0 - c;
  return matVector3D((c + t * n.x * n.x) * x + (t * n.x * n.y - s * n.z) * y + (t * n.x * n.z + s * n.y) * z,
                     (t * n.x * n.y + s * n.z) * x + (c + t * n.y * n.y) * y + (t * n.y * n.z - s * n.x) * z,
                     (t * n.x * n.z - s * n.y) * x + (t * n.y * n.z + s * n.x) * y + (c + t * n.z * n.z) * z);
}
