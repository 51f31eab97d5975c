#pragma once
// A 3×3 matrix of doubles, stored row by row and applied to column vectors:
// the image of v under M is M·v.
//
// As the axes matrix of a workplane it holds the workplane's X, Y and Z axes
// as rows 0, 1 and 2, each in parent coordinates (see matWorkplane3D.h).
// Shared with the transformer, like matVector3D.
#include "engine/foundation/geometry/matVector3D.h"

class matMatrix3D {
 public:
  double m[9] = {};  // row by row: m[3 * row + column]

  // Nine zeros, not the unit matrix.
  matMatrix3D() = default;
  matMatrix3D(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7, double m8)
      : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}
  matMatrix3D(const matMatrix3D&) = default;
  matMatrix3D& operator=(const matMatrix3D&) = default;
  virtual ~matMatrix3D() = default;

  static matMatrix3D Identity() { return matMatrix3D(1, 0, 0, 0, 1, 0, 0, 0, 1); }
  // Rows are the images of the unit axes under a rotation by the angles
  // (x, y, z) = (α, β, γ): about X by α, then Y by β, then Z by γ; the result
  // is the transpose of Rz(γ)·Ry(β)·Rx(α), the axes matrix of a workplane
  // turned by those angles.
  static matMatrix3D FromAngles(const matVector3D& angles);

  double At(int row, int column) const { return m[3 * row + column]; }
  matVector3D Row(int row) const { return matVector3D(m[3 * row], m[3 * row + 1], m[3 * row + 2]); }
  void SetRow(int row, const matVector3D& v) {
    m[3 * row] = v.x;
    m[3 * row + 1] = v.y;
    m[3 * row + 2] = v.z;
  }

  matMatrix3D Transpose() const { return matMatrix3D(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]); }
  // True only when every diagonal value lies strictly within 1e-12 of 1 and
  // every other value strictly within 1e-12 of 0.
  bool IsIdentity() const;

  // Inline: every update of the machine's joint frames composes one per joint.
  friend matMatrix3D operator*(const matMatrix3D& a, const matMatrix3D& b) {
    matMatrix3D r;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        r.m[3 * row + column] =
            a.m[3 * row] * b.m[column] + a.m[3 * row + 1] * b.m[3 + column] + a.m[3 * row + 2] * b.m[6 + column];
    return r;
  }
  friend matVector3D operator*(const matMatrix3D& a, const matVector3D& v) {
    return matVector3D(a.m[0] * v.x + a.m[1] * v.y + a.m[2] * v.z, a.m[3] * v.x + a.m[4] * v.y + a.m[5] * v.z,
                       a.m[6] * v.x + a.m[7] * v.y + a.m[8] * v.z);
  }
  // Exact comparison, value by value.
  friend bool operator==(const matMatrix3D& a, const matMatrix3D& b);
};
