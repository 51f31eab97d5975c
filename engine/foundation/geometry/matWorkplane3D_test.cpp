#include "engine/foundation/geometry/matWorkplane3D.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"

namespace {

using M = matMatrix3D;
using V = matVector3D;
constexpr double pi = std::numbers::pi;

// Axes turned by 90 degrees about Z: X = (0, 1, 0), Y = (−1, 0, 0), Z = (0, 0, 1).
const M kTurnedZ90(0, 1, 0, -1, 0, 0, 0, 0, 1);

bool SameBits(const V& a, const V& b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
         std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

// Right-hand rotation about axis 0 (X), 1 (Y) or 2 (Z), for column vectors.
M Rot(int axis, double a) {
  const double c = std::cos(a), s = std::sin(a);
  switch (axis) {
    case 0: return M(1, 0, 0, 0, c, -s, 0, s, c);
    case 1: return M(c, 0, s, 0, 1, 0, -s, 0, c);
    default: return M(c, -s, 0, s, c, 0, 0, 0, 1);
  }
}

// The rotation that an Euler order code and its three angles describe, built
// from elementary rotations: axes a1, a2, a3 from the code; on static axes
// R = R_a3(z)·R_a2(y)·R_a1(x), on rotating axes R = R_a3(x)·R_a2(y)·R_a1(z).
M RotationOf(int order, const V& angles) {
  static constexpr int kSafe[4] = {0, 1, 2, 0};
  static constexpr int kNext[4] = {1, 2, 0, 1};
  const bool rotating = order & 1, repetition = order & 2;
  const int parity = (order >> 2) & 1;
  const int i = kSafe[(order >> 3) & 3];
  const int j = kNext[i + parity];
  const int k = kNext[i + 1 - parity];
  const int third = repetition ? i : k;
  const double first = rotating ? angles.z : angles.x;
  const double last = rotating ? angles.x : angles.z;
  return Rot(third, last) * Rot(j, angles.y) * Rot(i, first);
}

// The workplane whose axes are the columns of R.
matWorkplane3D WorkplaneOf(const M& rotation) { return matWorkplane3D(V(), rotation.Transpose()); }

TEST(matWorkplane3D, ConstructionSetAndIdentity) {
  matWorkplane3D w;
  EXPECT_EQ(w.origin, V());
  EXPECT_EQ(w.axes, M());
  w.Set(V(1, 2, 3), kTurnedZ90);
  EXPECT_EQ(w.origin, V(1, 2, 3));
  EXPECT_EQ(w.axes, kTurnedZ90);
  w.SetIdentity();
  EXPECT_EQ(w.origin, V());
  EXPECT_EQ(w.axes, M::Identity());
}

TEST(matWorkplane3D, ConversionsBetweenParentAndLocal) {
  const struct {
    const char* name;
    V origin;
    M axes;
    V parentPoint, localPoint;  // PointToLocal(parentPoint) = localPoint and back
    V parentVector, localVector;
  } cases[] = {
      {"identity at zero", {}, M::Identity(), {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}},
      {"identity, shifted", {1, 2, 3}, M::Identity(), {1.5, 2, 2}, {0.5, 0, -1}, {0, 0, 1}, {0, 0, 1}},
      {"turned about Z at zero", {}, kTurnedZ90, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
      {"turned about Z, shifted", {10, 0, 0}, kTurnedZ90, {10, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
      {"turned about Z, shifted in Z", {0, 0, 5}, kTurnedZ90, {2, 3, 4}, {3, -2, -1}, {0, 0, 1}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const matWorkplane3D w(c.origin, c.axes);
    EXPECT_EQ(w.PointToLocal(c.parentPoint), c.localPoint);
    EXPECT_EQ(w.PointFromLocal(c.localPoint), c.parentPoint);
    EXPECT_EQ(w.VectorToLocal(c.parentVector), c.localVector);
    EXPECT_EQ(w.VectorFromLocal(c.localVector), c.parentVector);
  }
}

TEST(matWorkplane3D, ShortCutsReturnTheirInputBitForBit) {
  M nearIdentity = M::Identity();
  nearIdentity.m[1] = 1e-13;
  nearIdentity.m[4] = 1 - 1e-13;
  const V p(0.1, -0.0, 1e300);
  const struct {
    const char* name;
    V origin;
    M axes;
  } cases[] = {
      {"identity at zero", {}, M::Identity()},
      {"origin within the zero tolerance", {1e-12, -1e-13, 0}, M::Identity()},
      {"axes within the identity tolerance", {}, nearIdentity},
      {"both", {0, 0, 1e-12}, nearIdentity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const matWorkplane3D w(c.origin, c.axes);
    EXPECT_TRUE(SameBits(w.PointToLocal(p), p));
    EXPECT_TRUE(SameBits(w.PointFromLocal(p), p));
    EXPECT_TRUE(SameBits(w.VectorToLocal(p), p));
    EXPECT_TRUE(SameBits(w.VectorFromLocal(p), p));
  }
  // Near-identity axes with a real origin: only the subtraction happens.
  const matWorkplane3D shifted(V(1, 0, 0), nearIdentity);
  EXPECT_EQ(shifted.PointToLocal(V(3, 4, 5)), V(2, 4, 5));
  EXPECT_EQ(shifted.PointFromLocal(V(2, 4, 5)), V(3, 4, 5));
}

TEST(matWorkplane3D, PointsGoBackAndForthThroughAnOrthonormalWorkplane) {
  const V angles[] = {{0.3, -0.4, 1.2}, {pi / 2, 0, 0}, {-2.5, 1.0, 3.0}, {0, 0, pi}};
  const V origins[] = {{}, {100, -20, 3.5}};
  const V points[] = {{0, 0, 0}, {1, 2, 3}, {-250.5, 12.25, 0.001}};
  for (const V& a : angles)
    for (const V& o : origins) {
      const matWorkplane3D w(o, M::FromAngles(a));
      for (const V& p : points) {
        ExpectNear(w.PointFromLocal(w.PointToLocal(p)), p, 1e-12);
        ExpectNear(w.PointToLocal(w.PointFromLocal(p)), p, 1e-12);
        ExpectNear(w.VectorFromLocal(w.VectorToLocal(p)), p, 1e-12);
      }
    }
}

TEST(matWorkplane3D, GetAnglesOfAWorkplaneTurnedAboutZ) {
  const matWorkplane3D w(V(), kTurnedZ90);
  for (int order : {0, -1}) {
    const V angles = w.GetAngles(order);
    EXPECT_EQ(angles.x, 0.0);
    EXPECT_EQ(angles.y, 0.0);
    EXPECT_DOUBLE_EQ(angles.z, pi / 2);
  }
}

TEST(matWorkplane3D, GetAnglesInvertsFromAnglesWithOrderZero) {
  const V cases[] = {{0, 0, 0},      {0.3, -0.4, 1.2},   {-2.5, 1.0, 3.0},  {pi, 0.2, -0.7},
                     {0.1, 1.5, pi}, {-3.1, -1.5, -3.1}, {1.0, 1e-9, -1.0}, {pi / 2, -pi / 4, pi / 3}};
  for (const V& a : cases) {
    SCOPED_TRACE(::testing::Message() << "angles " << a.x << " " << a.y << " " << a.z);
    const matWorkplane3D w(V(5, 6, 7), M::FromAngles(a));
    ExpectNear(w.GetAngles(0), a, 1e-12);
    ExpectNear(w.GetAngles(-1), a, 1e-12);
  }
}

TEST(matWorkplane3D, EulerOrderCodes) {
  // Order codes 0 to 23: first axis X (0..7), Y (8..15), Z (16..23); within
  // each: static/rotating, without/with repetition, even/odd parity.
  for (int order = 0; order < 24; ++order) {
    const bool repetition = order & 2;
    const bool odd = order & 4;
    // Angles inside the principal ranges: the middle angle in (−π/2, π/2)
    // without repetition, in (0, π) with it (negated for odd parity).
    const V angles(0.3, repetition ? (odd ? -0.9 : 0.9) : 0.4, -1.1);
    SCOPED_TRACE(::testing::Message() << "order " << order);
    const matWorkplane3D w = WorkplaneOf(RotationOf(order, angles));
    ExpectNear(w.GetAngles(order), angles, 1e-12);
    // First-axis bits 3 stand for X again.
    EXPECT_EQ(w.GetAngles(24 + (order & 7)), w.GetAngles(order & 7));
  }
}

TEST(matWorkplane3D, EulerAnglesAtGimbalLockPutEverythingInTheFirstAngle) {
  const struct {
    int order;
    V angles;
  } cases[] = {
      {0, {0.3, pi / 2, 0.5}},  // X, Y, Z: the middle angle at 90 degrees
      {0, {-0.2, -pi / 2, 1.0}},
      {2, {0.3, 0.0, 0.5}},       // X, Y, X: the middle angle at 0
      {16, {0.7, pi / 2, -0.4}},  // Z first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "order " << c.order);
    const M rotation = RotationOf(c.order, c.angles);
    const V found = WorkplaneOf(rotation).GetAngles(c.order);
    EXPECT_EQ(found.z, 0.0);
    ExpectNear(RotationOf(c.order, found), rotation, 1e-9);
  }
}

}  // namespace
