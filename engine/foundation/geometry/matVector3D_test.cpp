/*
 * Checks the vector operations, largely through tables of inputs with results worked out by hand.
 * Small whole numbers and halves are compared exactly, while results that may round go through
 * ExpectSame, EXPECT_DOUBLE_EQ or a small absolute bound. Several tables hold rows at a tolerance
 * and just past it, which pins the side its boundary value falls on. The rotation test also holds
 * a turn prepared with matTurnAxis to the result of RotateAroundAxis, so the two ways of turning a
 * vector cannot drift apart.
 */
#include "engine/foundation/geometry/matVector3D.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/geometry/matIdentical.h"

namespace {

using V = matVector3D;

// EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place for each component,
// where == on two vectors accepts none.
void ExpectSame(const V& actual, const V& expected) {
  EXPECT_DOUBLE_EQ(actual.x, expected.x);
  EXPECT_DOUBLE_EQ(actual.y, expected.y);
  EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

TEST(matVector3D, DefaultIsZeroAndCopiesKeepValues) {
  V v;
  EXPECT_EQ(v, V(0, 0, 0));
  V w(1, -2, 3);
  V copy(w);
  EXPECT_EQ(copy, V(1, -2, 3));
}

TEST(matVector3D, SumDifferenceCrossAndDot) {
  struct Case {
    V a, b, sum, difference, cross;
    double dot;
  };
  // Whole numbers this small give exact sums and products, so == is fair here. The second and
  // third rows swap their operands: the dot stays 0 and the cross product changes sign. The last
  // row is an opposite pair, with no cross product and a negative dot.
  const Case cases[] = {
      {{1, 2, 3}, {4, 5, 6}, {5, 7, 9}, {-3, -3, -3}, {-3, 6, -3}, 32},
      {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}, {0, 0, 1}, 0},
      {{0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}, 0},
      {{0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {-1, 0, 1}, {0, 1, 0}, 0},
      {{2, 0, 0}, {-4, 0, 0}, {-2, 0, 0}, {6, 0, 0}, {0, 0, 0}, -8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a=(" << c.a.x << "," << c.a.y << "," << c.a.z << ")");
    EXPECT_EQ(c.a + c.b, c.sum);
    EXPECT_EQ(c.a - c.b, c.difference);
    EXPECT_EQ(c.a.Cross(c.b), c.cross);
    EXPECT_EQ(c.a.Dot(c.b), c.dot);
  }
}

TEST(matVector3D, ScalingDivisionAndLength) {
  EXPECT_EQ(2.0 * V(1, -2, 3), V(2, -4, 6));
  EXPECT_EQ(V(1, -2, 3) * 2.0, V(2, -4, 6));
  EXPECT_EQ(V(1, -2, 3) / 2.0, V(0.5, -1, 1.5));
  // The squared lengths are perfect squares, for example 4 + 9 + 36 = 49 for (2, 3, 6), so the
  // square root is exact and needs no tolerance.
  const struct {
    V v;
    double length;
  } lengths[] = {{{3, 4, 0}, 5}, {{2, 3, 6}, 7}, {{0, 0, 0}, 0}, {{0, 0, -2}, 2}};
  for (const auto& c : lengths) EXPECT_EQ(c.v.Length(), c.length);
}

TEST(matVector3D, NormalizeLeavesVectorsShorterThanTheZeroTolerance) {
  const struct {
    V in, out;
  } cases[] = {
      {{3, 4, 0}, {0.6, 0.8, 0}},     {{1e-12, 0, 0}, {1, 0, 0}},  // length exactly at the tolerance
      {{1e-13, 0, 0}, {1e-13, 0, 0}},                              // shorter: unchanged
      {{0, 0, 0}, {0, 0, 0}},         {{0, -2, 0}, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x=" << c.in.x << " y=" << c.in.y);
    // Normalize changes its vector in place and the table is const, so each row works on a copy.
    V v = c.in;
    v.Normalize();
    ExpectSame(v, c.out);
  }
}

TEST(matVector3D, IsZeroIncludesTheTolerance) {
  const struct {
    V v;
    double tolerance;
    bool zero;
  } cases[] = {
      {{1e-12, 0, 0}, 1e-12, true},     {{1.1e-12, 0, 0}, 1e-12, false}, {{0, -1e-12, 1e-12}, 1e-12, true},
      {{0, 0, -1.1e-12}, 1e-12, false}, {{0, 0, 0}, 0.0, true},          {{0.5, 0.5, 0.5}, 0.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.v.x << "," << c.v.y << "," << c.v.z << ") tol " << c.tolerance);
    EXPECT_EQ(c.v.IsZero(c.tolerance), c.zero);
  }
}

TEST(matVector3D, AngleToGivesTwoPiForADegenerateVector) {
  constexpr double pi = std::numbers::pi;
  // (6e-8, 8e-8, 0) has a squared length of exactly 1e-14, the smallest that
  // still has a direction.
  const V atLimit(6e-8, 8e-8, 0);
  // AngleTo rejects squared lengths strictly below 1e-14. If 3.6e-15 + 6.4e-15 rounded to just
  // under that, the atLimit rows would land in the degenerate branch, so the test stops here
  // first.
  ASSERT_EQ(atLimit.SquaredLength(), 1e-14);
  const V belowLimit(std::sqrt(1e-15), 0, 0);
  ASSERT_LT(belowLimit.SquaredLength(), 1e-14);

  // Each degenerate vector appears once on either side, because AngleTo checks its two operands
  // separately. For atLimit against X the cross product has length 8e-8 and the dot is 6e-8, hence
  // atan2(4, 3).
  const struct {
    V a, b;
    double angle;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, pi / 2},
      {{1, 0, 0}, {-1, 0, 0}, pi},
      {{1, 0, 0}, {2, 0, 0}, 0},
      {{1, 1, 0}, {1, 0, 0}, pi / 4},
      {{0, 0, 3}, {0, 0, -0.5}, pi},
      {{0, 0, 0}, {1, 0, 0}, 6.283185307179586},
      {{1, 0, 0}, {0, 0, 0}, 6.283185307179586},
      {belowLimit, {1, 0, 0}, 6.283185307179586},
      {{1, 0, 0}, belowLimit, 6.283185307179586},
      {atLimit, {1, 0, 0}, std::atan2(4.0, 3.0)},
      {{1, 0, 0}, atLimit, std::atan2(4.0, 3.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a=(" << c.a.x << "," << c.a.y << "," << c.a.z << ") b=(" << c.b.x << ","
                                      << c.b.y << "," << c.b.z << ")");
    EXPECT_DOUBLE_EQ(c.a.AngleTo(c.b), c.angle);
  }
  // Doubling a double is exact, so the constant must equal 2 * pi to the last bit.
  EXPECT_EQ(matUndefinedAngle, 2 * pi);
}

TEST(matVector3D, RotateAroundAxisIsRightHandedAboutTheOrigin) {
  constexpr double pi = std::numbers::pi;
  // Turning Z by 90 degrees about the unit diagonal n = (h, h, 0) gives n × Z = (h, -h, 0), the
  // row that uses this value.
  const double h = std::sqrt(0.5);
  const struct {
    V v, axis;
    double angle;
    V rotated;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 2}, pi / 2, {0, 1, 0}},      // the axis need not be a unit vector
      {{1, 0, 0}, {0, 0, 1e-13}, pi / 2, {1, 0, 0}},  // no axis: unchanged
      {{1, 0, 0}, {0, 0, 0}, pi / 2, {1, 0, 0}},
      {{0, 1, 0}, {1, 0, 0}, pi / 2, {0, 0, 1}},
      {{0, 0, 1}, {0, 1, 0}, pi / 2, {1, 0, 0}},
      {{1, 2, 3}, {0, 0, -1}, pi / 2, {2, -1, 3}},  // reversed axis turns the other way
      {{1, 0, 0}, {1, 1, 0}, pi, {0, 1, 0}},        // half a turn about the diagonal
      {{0, 0, 1}, {1, 1, 0}, pi / 2, {h, -h, 0}},
      {{3, 4, 5}, {1, 2, 3}, 0.0, {3, 4, 5}},
      {{3, 4, 5}, {1, 2, 3}, 2 * pi, {3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "axis (" << c.axis.x << "," << c.axis.y << "," << c.axis.z << ") angle "
                                      << c.angle);
    // The bound is needed because pi / 2 and 2 * pi are rounded: their cosine and sine come out
    // near 1e-16 instead of 0, and the components scale that error.
    ExpectNear(c.v.RotateAroundAxis(c.axis, c.angle), c.rotated, 4e-15);
    // A turn prepared once gives, for each vector it turns, that vector's own
    // RotateAroundAxis bit for bit.
    const matTurn turn = matTurnAxis(c.axis).TurnBy(matTurnAngle(c.angle));
    // The second vector shows that the prepared turn does not depend on the vector it is applied
    // to. In the two rows without a usable axis TurnBy returns a default matTurn, whose Apply
    // hands its input back.
    for (const V& v : {c.v, V(-0.5, 7, 1e-3)})
      EXPECT_TRUE(matIsIdentical(turn.Apply(v), v.RotateAroundAxis(c.axis, c.angle)));
  }
}

TEST(matVector3D, ComponentAndSetZero) {
  V v(1, 2, 3);
  EXPECT_EQ(v.Component(0), 1);
  EXPECT_EQ(v.Component(1), 2);
  EXPECT_EQ(v.Component(2), 3);
  EXPECT_EQ(v.Component(3), 1);  // any other index is x
  EXPECT_EQ(v.Component(-1), 1);
  // On a non-const vector Component returns a reference, so these assignments write into v; index
  // 9 falls back to x, which gives (5, 2, 7).
  v.Component(2) = 7;
  v.Component(9) = 5;
  EXPECT_EQ(v, V(5, 2, 7));
  v.SetZero();
  EXPECT_EQ(v, V(0, 0, 0));
}

}  // namespace
