#pragma once
// Whether a circle of the input agrees with itself and with the points it
// is cut through: its axis a unit vector, its start and every point of the
// arc at its radius from the axis through its centre. A CAM's arc whose data
// disagree would reach the control as an arc whose two radii differ (which
// the control refuses, or cuts as a spiral) or as chords off the circle.
#include "engine/foundation/geometry/matVector3D.h"

struct corInputCircle {
  // How far the data may disagree, in millimetres: well above what the
  // CAM's rounding (single-precision binary CLDATA too) leaves, well below
  // any slip that would show in the part.
  static constexpr double kToleranceMm = 0.01;
  // How far the axis may be from unit length: more is no direction but a
  // point (centre and axis swapped) or nothing.
  static constexpr double kAxisLengthSlack = 0.001;

  matVector3D centre;
  matVector3D axis;  // unit length once AxisIsUnit has answered true
  double radius = 0.0;

  bool AxisIsUnit();
  // How far `point` lies from the circle's cylinder: its distance from the
  // axis through the centre less the radius (a helix rises along the axis).
  double Miss(const matVector3D& point) const;
};
