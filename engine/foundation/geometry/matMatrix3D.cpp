/*
 * Builds a rotation's matrix from three angles and compares matrices, with the unit matrix inside
 * a tolerance and with one another value by value.
 */
#include "engine/foundation/geometry/matMatrix3D.h"

#include <cmath>

matMatrix3D matMatrix3D::FromAngles(const matVector3D& angles) {
  const double cx = std::cos(angles.x), sx = std::sin(angles.x);
  const double cy = std::cos(angles.y), sy = std::sin(angles.y);
  const double cz = std::cos(angles.z), sz = std::sin(angles.z);
  return matMatrix3D(cz * cy, sz * cy, -sy,                                    //
                     cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx,  //
                     cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx);
}

bool matMatrix3D::IsIdentity() const {
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const double expected = row == column ? 1.0 : 0.0;
      // Negated so that a NaN value, which fails every comparison, makes the answer false.
      if (!(std::fabs(At(row, column) - expected) < matZeroTolerance)) return false;
    }
  return true;
}

bool operator==(const matMatrix3D& a, const matMatrix3D& b) {
  // By value, not by bits: -0 equals +0, and a NaN makes even a matrix unequal to itself.
  for (int i = 0; i < 9; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}
