/*
 * Gives GoogleTest a text form for vectors and matrices and compares them value by value, so a
 * failure shows numbers and the component that differs.
 */
#pragma once
// Shared helpers of the geometry tests: readable failure messages for
// vectors and matrices, and the common comparisons.
#include <ostream>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/matMatrix3D.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkSpacePosition.h"

// Stays in the global namespace beside the type, where GoogleTest finds it by argument-dependent
// lookup.
inline void PrintTo(const matVector3D& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

inline void PrintTo(const matMatrix3D& m, std::ostream* os) {
  *os << "[";
  // Semicolons end the first two rows: the identity prints as [1, 0, 0; 0, 1, 0; 0, 0, 1].
  for (int i = 0; i < 9; ++i) *os << m.m[i] << (i == 8 ? "]" : i % 3 == 2 ? "; " : ", ");
}

inline void ExpectNear(const matVector3D& actual, const matVector3D& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const matMatrix3D& actual, const matMatrix3D& expected, double tolerance) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "value " << i;
}

// Point (0, 0, 0), both directions (0, 0, 1), no feed rate.
inline void ExpectNeutral(const mtkSpacePosition& p) {
  EXPECT_EQ(p.point, matVector3D(0, 0, 0));
  EXPECT_EQ(p.vector, matVector3D(0, 0, 1));
  EXPECT_EQ(p.secondVector, matVector3D(0, 0, 1));
  // A feed of -1 stands for none.
  EXPECT_EQ(p.feed, -1.0);
}
