/*
 * Compares directions and measures angles for the rotary calculations. The direction tests share
 * one strict cross-product check and add the sign of the dot product, while the plane angle goes
 * through a prepared direction object.
 */
#include "kinematics/mxsVectorTests.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matNumericFloors.h"

bool mxsIsParallelStrict(const matVector3D& u, const matVector3D& v) { return u.Cross(v).IsZero(matStrictZero); }

// A zero vector is parallel to everything with a dot product of 0, so it passes both this test and
// the opposite one.
bool mxsIsSameDirectionStrict(const matVector3D& u, const matVector3D& v) {
  return mxsIsParallelStrict(u, v) && u.Dot(v) >= 0.0;
}

bool mxsIsOppositeDirectionStrict(const matVector3D& u, const matVector3D& v) {
  return mxsIsParallelStrict(u, v) && u.Dot(v) <= 0.0;
}

double mxsTripleProduct(const matVector3D& u, const matVector3D& v, const matVector3D& w) { return u.Cross(v).Dot(w); }

int mxsArcFraction(const matVector3D& a, const matVector3D& b, const matVector3D& p, double& t) {
  const double whole = a.AngleTo(b);
  const double first = a.AngleTo(p);
  if (std::fabs(whole - first - p.AngleTo(b)) > matZeroTolerance) return 0;
  // An arc without length has no fraction to give.
  if (whole < matZeroTolerance) return 0;
  // With a and b 90 degrees apart and p 30 degrees from a, t is 1/3. The returns above leave t
  // untouched.
  t = first / whole;
  return 1;
}

namespace {

bool IsZeroPlanar(double x, double y) { return std::fabs(x) < matZeroTolerance && std::fabs(y) < matZeroTolerance; }

}  // namespace

mxsPlanarDirection::mxsPlanarDirection(double x, double y) : zero_(IsZeroPlanar(x, y)) {
  if (!zero_) angle_ = std::atan2(y, x);
}

double mxsPlanarDirection::AngleTo(double x2, double y2) const {
  if (zero_ || IsZeroPlanar(x2, y2)) return 0.0;
  double theta = std::atan2(y2, x2) - angle_;
  // Both angles lie within a half turn, so one correction is enough. Using <= here turns -pi into
  // +pi.
  if (theta <= -std::numbers::pi) theta += 2 * std::numbers::pi;
  if (theta > std::numbers::pi) theta -= 2 * std::numbers::pi;
  return theta;
}

double mxsPlanarAngle(double x1, double y1, double x2, double y2) { return mxsPlanarDirection(x1, y1).AngleTo(x2, y2); }

matVector3D mxsHalfTurnOnto(const matVector3D& n, const matVector3D& z) {
  // Opposite vectors would sum to zero and give no axis, hence the fixed one.
  if (mxsIsParallelStrict(n, z)) return n.Dot(z) <= 0.0 ? matVector3D(1, 0, 0) : matVector3D();
  return (n + z) / 2.0;
}

bool mxsIsEqualVector(const matVector3D& u, const matVector3D& v) {
  return std::fabs(u.x - v.x) < matZeroTolerance && std::fabs(u.y - v.y) < matZeroTolerance &&
         std::fabs(u.z - v.z) < matZeroTolerance;
}
