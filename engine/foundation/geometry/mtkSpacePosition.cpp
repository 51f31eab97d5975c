/*
 * Works out a position at a fraction between two others: the point on a straight line, the
 * directions by blending and normalising, with the mode deciding whether they come from the
 * brackets or from the move's ends.
 */
#include "engine/foundation/geometry/mtkSpacePosition.h"

#include <cmath>

namespace {

bool AgreeWithinZeroTolerance(const matVector3D& a, const matVector3D& b) {
  return std::fabs(a.x - b.x) <= matZeroTolerance && std::fabs(a.y - b.y) <= matZeroTolerance &&
         std::fabs(a.z - b.z) <= matZeroTolerance;
}

matVector3D Blend(const matVector3D& a, const matVector3D& b, double t) { return (1.0 - t) * a + t * b; }

// Opposite directions can cancel to almost nothing in a blend; such a vector is left as it is,
// since its length gives no usable divisor.
void NormalizeSecondVector(matVector3D& v) {
  if (v.SquaredLength() > matStrictZero) v.Normalize();
}

// a when a and b agree, else the blend of the move's ends at parameter u.
matVector3D AlongMove(const matVector3D& a, const matVector3D& b, const matVector3D& start, const matVector3D& end,
                      double u) {
  return AgreeWithinZeroTolerance(a, b) ? a : Blend(start, end, u);
}

}  // namespace

void mtkSpacePosition::Interpolate(int mode, const mtkSpacePosition& start, const mtkSpacePosition& end,
                                   const mtkSpacePosition& a, const mtkSpacePosition& b, double t) {
  // This position may be one of the arguments: compute everything first.
  const matVector3D newPoint = Blend(a.point, b.point, t);
  // Starting from the current values means that a mode other than the two below moves the point
  // alone.
  matVector3D newVector = vector, newSecond = secondVector;
  double newFeed = feed;
  if (mode == kBetweenBrackets) {
    newVector = Blend(a.vector, b.vector, t);
    newVector.Normalize();
    newSecond = Blend(a.secondVector, b.secondVector, t);
    NormalizeSecondVector(newSecond);
  } else if (mode == kAlongMove) {
    // Must come before the directions, which are blended at this parameter and not at t.
    newFeed = (1.0 - t) * a.feed + t * b.feed;
    newVector = AlongMove(a.vector, b.vector, start.vector, end.vector, newFeed);
    newVector.Normalize();
    newSecond = AlongMove(a.secondVector, b.secondVector, start.secondVector, end.secondVector, newFeed);
    NormalizeSecondVector(newSecond);
  }
  point = newPoint;
  vector = newVector;
  secondVector = newSecond;
  feed = newFeed;
}
