#pragma once
// A coordinate system: an origin and three axes, both in parent coordinates.
// The axes matrix M holds the X, Y and Z axes as rows, so a parent point p has
// the local coordinates M·(p − origin) and a local point q is the parent point
// Mᵀ·q + origin; directions go M·v into the workplane and Mᵀ·v out of it.
#include "engine/foundation/geometry/matMatrix3D.h"
#include "engine/foundation/geometry/matVector3D.h"

class matWorkplane3D {
 public:
  matVector3D origin;
  matMatrix3D axes;

  // Origin (0, 0, 0) and nine zero axis values; SetIdentity makes it the
  // parent system itself.
  matWorkplane3D() = default;
  matWorkplane3D(const matVector3D& originValue, const matMatrix3D& axesValue) : origin(originValue), axes(axesValue) {}
  matWorkplane3D(const matWorkplane3D&) = default;
  matWorkplane3D& operator=(const matWorkplane3D&) = default;
  virtual ~matWorkplane3D() = default;

  void Set(const matVector3D& originValue, const matMatrix3D& axesValue) {
    origin = originValue;
    axes = axesValue;
  }
  void SetIdentity() { Set(matVector3D(), matMatrix3D::Identity()); }

  // The conversions skip the matrix product when the axes are the identity
  // (matMatrix3D::IsIdentity) and the subtraction or addition when the origin
  // is zero within 1e-12; a skipped step leaves its input bit for bit.
  matVector3D PointToLocal(const matVector3D& p) const;
  matVector3D PointFromLocal(const matVector3D& q) const;
  matVector3D VectorToLocal(const matVector3D& v) const;
  matVector3D VectorFromLocal(const matVector3D& v) const;

  // Three Euler angles of the axes for an order code (Shoemake's encoding:
  // bit 0 frame, 0 static and 1 rotating axes; bit 1 repetition; bit 2 odd
  // parity; bits 3 and 4 the first axis). 0, and −1 which stands for it, is
  // X, Y, Z on static axes, the inverse of matMatrix3D::FromAngles.
  matVector3D GetAngles(int order) const;
};
