/*
 * Derives a joint's link, the step from the frame in front of it to its own, in the
 * Denavit-Hartenberg form. Define stores the axis, ComputeLink turns the next joint's axis into
 * tilt, radius, azimuth and height, and SetValue then moves the link from these without deriving
 * them again. So ComputeLink has to run after Define and before SetValue.
 */
#include "engine/foundation/geometry/mtkJoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

void mtkJoint::Define(const matVector3D& origin, const matVector3D& direction, std::int32_t axisType,
                      const utlBstring& name, std::int32_t jointLocation, double minimum, double maximum,
                      double initial, std::int32_t isLocked, int reset) {
  // Without a reset the models stay, as do the fields not set below.
  if (reset != 0) {
    models.clear();
    Reset();
  }
  linkValid = 0;
  worldValid = 0;
  definition.point = origin;
  reference = origin;
  definition.vector = direction;
  // ComputeLink reads the z component as the cosine of the tilt, which holds for unit length only.
  definition.vector.Normalize();
  initialValue = initial;
  coordinate.Define(name, axisType, initialValue, minimum, maximum, isLocked);
  location = jointLocation;
}

int mtkJoint::ComputeLink(std::int32_t typed, const matFrame3D& inverseInFront, const mtkJoint* next) {
  constexpr double eps = matZeroTolerance;
  typedNumber = typed;
  // The next joint's axis (or this joint's own) in the frame in front of this joint.
  const mtkSpacePosition& axis = next ? next->definition : definition;
  const matVector3D p = inverseInFront.TransformPoint(axis.point);
  const matVector3D w = inverseInFront.TransformVector(axis.vector);
  reference = p;

  // The last joint has no axis to lead to: its link only shifts along z.
  if (!next) {
    tilt = 0.0;
    cosTilt = 1.0;
    sinTilt = 0.0;
    radius = 0.0;
    azimuth = 0.0;
    height = p.z;
  } else {
    // Foot of the common normal of the z axis and the line (p, w), seen
    // along z, and its height on the line.
    double fx, fy;
    // For parallel axes every normal is a common one; p itself serves as foot, and no division by
    // a tiny component takes place.
    if (std::fabs(w.x) < eps && std::fabs(w.y) < eps) {
      fx = p.x;
      fy = p.y;
      height = 0.0;
    } else if (std::fabs(w.y) <= std::fabs(w.x)) {
      // Dividing by the larger component keeps k within -1 and 1. With p = (3, 2, 5) and w = (0.6,
      // 0, 0.8), k = 0 and c = -2, so the foot is (0, 2) and the height 5 - 3 / 0.6 * 0.8 = 1.
      const double k = w.y / w.x, c = p.x * k - p.y;
      fx = c * k / (k * k + 1.0);
      fy = k * fx - c;
      height = p.z + (fx - p.x) / w.x * w.z;
    } else {
      const double k = w.x / w.y, c = p.y * k - p.x;
      fy = c * k / (k * k + 1.0);
      fx = k * fy - c;
      height = p.z + (fy - p.y) / w.y * w.z;
    }
    radius = std::sqrt(fx * fx + fy * fy);

    // When the axes meet, the foot gives no direction, so a normal to both is taken; if they also
    // coincide, x is.
    matVector3D n(1.0, 0.0, 0.0);
    if (std::fabs(fx) >= eps || std::fabs(fy) >= eps) n = matVector3D(fx, fy, 0.0);
    else if (std::fabs(w.x) >= eps || std::fabs(w.y) >= eps)
      n = matVector3D(w.y, -w.x, 0.0);
    n.Normalize();
    azimuth = std::atan2(n.y, n.x);

    cosTilt = w.z;
    // A unit direction carried through rotations may come out a hair longer
    // than 1: no tilt then, rather than no number.
    sinTilt = std::sqrt(std::max(0.0, 1.0 - w.z * w.z));
    // The root has lost the sign: w = (0, 0.6, 0.8) with n = (1, 0, 0) gives -0.6.
    if (matVector3D(-w.y, w.x, 0.0).Dot(n) < 0.0) sinTilt = -sinTilt;
    tilt = std::atan2(sinTilt, cosTilt);
  }

  BuildLinkMatrix();
  linkValid = 1;
  if (next) {
    world.Reset();
    worldValid = 0;
  }
  return 1;
}

void mtkJoint::BuildLinkRotation(double angle) {
  // Leaves translation.z alone, so turning a rotary joint keeps its height.
  const double c = std::cos(angle), s = std::sin(angle);
  link.rotation = matMatrix3D(c, -s * cosTilt, s * sinTilt,  //
                              s, c * cosTilt, -c * sinTilt,  //
                              0.0, sinTilt, cosTilt);
  link.translation.x = c * radius;
  link.translation.y = s * radius;
}

void mtkJoint::BuildLinkMatrix() {
  BuildLinkRotation(azimuth);
  link.translation.z = height;
  link.valid = 1;
}

int mtkJoint::SetValue(double v, int unit) {
  if (coordinate.type == mtkJointRotary) {
    if (unit == kUnitDegrees) v *= kRadiansPerDegree;
    if (std::fabs(coordinate.value - v) < matZeroTolerance) return 0;
    coordinate.SetValue(v);
    // Uses the stored value, not v, since a locked record keeps its own.
    BuildLinkRotation(azimuth + coordinate.value - initialValue);
    worldValid = 0;
    return 1;
  }
  if (std::fabs(coordinate.value - v) < matZeroTolerance) return 0;
  coordinate.SetValue(v);
  if (coordinate.type == mtkJointLinear || coordinate.type == mtkJointRigid) {
    // Height belongs to the initial value: height 100, initial 10 and value 25 give 115.
    link.translation.z = height + coordinate.value - initialValue;
    link.valid = 1;
    worldValid = 0;
  }
  return 1;
}
