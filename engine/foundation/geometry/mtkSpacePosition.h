#pragma once
// A point with two directions: a tool position in model coordinates, or a
// joint's axis (point on the axis, axis direction). Shared with the
// transformer as a member of joints and positions (see mtkKinematicChain.h).
#include "engine/foundation/geometry/matFrame3D.h"
#include "engine/foundation/geometry/matVector3D.h"

class mtkSpacePosition {
 public:
  matVector3D point;
  matVector3D vector;        // the main direction: tool vector, joint axis
  matVector3D secondVector;  // a second direction that the transformer keeps
  double feed = -1.0;        // −1: no feed rate

  // Three zero vectors and no feed rate.
  mtkSpacePosition() = default;
  mtkSpacePosition(const matVector3D& pointValue, const matVector3D& vectorValue, const matVector3D& secondValue,
                   double feedValue)
      : point(pointValue), vector(vectorValue), secondVector(secondValue), feed(feedValue) {}
  mtkSpacePosition(const mtkSpacePosition&) = default;
  mtkSpacePosition& operator=(const mtkSpacePosition&) = default;
  virtual ~mtkSpacePosition() = default;

  // The neutral state: point (0, 0, 0), both directions (0, 0, 1), feed −1.
  void Reset() { *this = Neutral(); }
  static mtkSpacePosition Neutral() {
    return mtkSpacePosition(matVector3D(), matVector3D(0, 0, 1), matVector3D(0, 0, 1), -1.0);
  }

  // In place: the point and the main direction through the frame;
  // secondVector and feed stay.
  void Transform(const matFrame3D& frame) {
    frame.TransformPointInPlace(point);
    frame.TransformVectorInPlace(vector);
  }

  // Interpolation modes.
  static constexpr int kBetweenBrackets = 0;  // directions blended between a and b
  static constexpr int kAlongMove = 1;        // directions blended between start and end by the feed parameter

  // This position at fraction t between a and b, two positions of the move
  // from start to end that bracket it. The point always lies on a→b. In mode
  // kBetweenBrackets the directions blend between a and b and the feed stays;
  // in mode kAlongMove `feed` is the parameter along the move: it blends
  // between a and b, and the directions blend between start and end by it
  // (a's direction when a and b agree within 1e-12). The tool vector is
  // normalised; the second vector only when its squared length exceeds 1e-8.
  void Interpolate(int mode, const mtkSpacePosition& start, const mtkSpacePosition& end, const mtkSpacePosition& a,
                   const mtkSpacePosition& b, double t);
};
