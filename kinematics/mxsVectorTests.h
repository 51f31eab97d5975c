#pragma once
// Strict vector tests and plane angles of the rotary calculation engines.
// "Strict" tests compare a cross product with 1e-8, independently of the
// configurable tolerances, where the engines must tell a real direction
// change from none.
#include "engine/foundation/geometry/matVector3D.h"

// Every component of u × v within 1e-8 of zero.
bool mxsIsParallelStrict(const matVector3D& u, const matVector3D& v);
bool mxsIsSameDirectionStrict(const matVector3D& u, const matVector3D& v);
bool mxsIsOppositeDirectionStrict(const matVector3D& u, const matVector3D& v);
// (u × v)·w.
double mxsTripleProduct(const matVector3D& u, const matVector3D& v, const matVector3D& w);
// 1 with t = ∠(a, p)/∠(a, b) when p lies on the arc from a to b (the angles
// add up within 1e-12); 0 otherwise, and for an arc of no length.
int mxsArcFraction(const matVector3D& a, const matVector3D& b, const matVector3D& p, double& t);
// The angle in (−π, π] that turns the plane direction (x1, y1) into
// (x2, y2); 0 when either is zero within 1e-12.
double mxsPlanarAngle(double x1, double y1, double x2, double y2);
// The first direction of mxsPlanarAngle with its own angle worked out once,
// for a direction that is measured from many times.
class mxsPlanarDirection {
 public:
  mxsPlanarDirection() = default;  // zero
  mxsPlanarDirection(double x, double y);
  // mxsPlanarAngle(x, y, x2, y2) for the (x, y) given.
  double AngleTo(double x2, double y2) const;

 private:
  bool zero_ = true;
  double angle_ = 0.0;
};
// The axis of the half-turn that carries the unit vector n onto z: (1, 0, 0)
// when n points against z, zero (no turn) when it points along z, otherwise
// the bisector (n + z)/2.
matVector3D mxsHalfTurnOnto(const matVector3D& n, const matVector3D& z);
// Two vectors whose components differ by less than 1e-12.
bool mxsIsEqualVector(const matVector3D& u, const matVector3D& v);
