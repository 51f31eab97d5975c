#pragma once
// What the rotary-machine tests share: angles in degrees, the tool direction
// in the part's coordinates worked out by hand for each test machine, and
// the values of named axes in a position.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkPosition.h"

namespace qvtest {

inline constexpr double kDegrees = 57.29577951308232;
inline constexpr double kRadians = 1.0 / kDegrees;

inline double SinDegrees(double degrees) { return std::sin(degrees * kRadians); }
inline double CosDegrees(double degrees) { return std::cos(degrees * kRadians); }

// Tilted from z by `tilt` and turned about z from x by `turn`.
inline matVector3D Tilted(double tilt, double turn) {
  return {SinDegrees(tilt) * CosDegrees(turn), SinDegrees(tilt) * SinDegrees(turn), CosDegrees(tilt)};
}
// A rotary table A about x under a vertical tool (RotaryTableA).
inline matVector3D TableA(double a) { return {0, SinDegrees(a), CosDegrees(a)}; }
// table_table_ac.mtd: A tilts the cradle about x and carries C about z.
inline matVector3D TableTable(double a, double c) {
  return {SinDegrees(a) * SinDegrees(c), SinDegrees(a) * CosDegrees(c), CosDegrees(a)};
}
// head_head_bc.mtd: C turns the head about z and carries B, tilting about y.
inline matVector3D HeadHead(double b, double c) { return Tilted(b, c); }
// table_head.mtd: C turns the table about z, A tilts the head about x.
inline matVector3D TableHead(double a, double c) {
  return {SinDegrees(a) * CosDegrees(c), -SinDegrees(a) * SinDegrees(c), CosDegrees(a)};
}

// The index of the record of the named axis; −1 (and a test failure) when
// the set has none.
inline int AxisIndex(const mtkInternalCoordSet& set, const char16_t* name) {
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i)
    if (set[i].name == utlBstring(name)) return i;
  ADD_FAILURE() << "no axis " << utlBstring(name).ToUtf8();
  return -1;
}
// The value of the named axis in the position, in degrees.
inline double AxisDegrees(const mtkPosition& position, const char16_t* name) {
  const int index = AxisIndex(position.coords, name);
  return index < 0 ? 0.0 : position.coords[index].value * kDegrees;
}

}  // namespace qvtest
