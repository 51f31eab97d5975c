#pragma once
// A rigid transformation: a point p maps to rotation·p + translation, a
// direction v to rotation·v. The joints and the kinematic chain keep their
// frames in this record, so it is part of the memory shared with the
// transformer (see mtkKinematicChain.h); it has no virtual operations.
#include <cstdint>

#include "engine/foundation/geometry/matMatrix3D.h"
#include "engine/foundation/geometry/matVector3D.h"

class matFrame3D {
 public:
  matMatrix3D rotation = matMatrix3D::Identity();
  matVector3D translation;
  std::int32_t valid = 0;

  matVector3D TransformPoint(const matVector3D& p) const { return rotation * p + translation; }
  void TransformPointInPlace(matVector3D& p) const { p = TransformPoint(p); }
  matVector3D TransformVector(const matVector3D& v) const { return rotation * v; }
  void TransformVectorInPlace(matVector3D& v) const { v = TransformVector(v); }

  // The frame that applies `inner` first and `outer` second: rotation
  // outer.rotation·inner.rotation, translation outer.rotation·inner.translation
  // + outer.translation; valid 1.
  static matFrame3D Compose(const matFrame3D& outer, const matFrame3D& inner) {
    matFrame3D r;
    r.rotation = outer.rotation * inner.rotation;
    r.translation = outer.rotation * inner.translation + outer.translation;
    r.valid = 1;
    return r;
  }

  // The inverse of a rigid frame: rotation transposed, translation
  // −rotationᵀ·translation; the valid word stays.
  void InvertRigid() {
    rotation = rotation.Transpose();
    translation = -1.0 * (rotation * translation);
  }
  // This frame becomes outer·this.
  void PreMultiply(const matFrame3D& outer) { *this = Compose(outer, *this); }
  // This frame becomes inner⁻¹·this: carries this frame's image into the
  // frame after `inner`.
  void PreMultiplyByInverse(const matFrame3D& inner) {
    matFrame3D inverse = inner;
    inverse.InvertRigid();
    PreMultiply(inverse);
  }
};
