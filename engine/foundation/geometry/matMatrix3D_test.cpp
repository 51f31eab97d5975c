/*
 * Checks the matrix operations first and then the rigid frame that is built on them. Whole-number
 * matrices and quarter turns keep the arithmetic free of rounding, so products, transposes,
 * compositions and inverses are compared exactly. Matrices that come from sines and cosines of
 * non-zero angles are compared within 1e-15 instead.
 */
#include "engine/foundation/geometry/matMatrix3D.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/geometry/matFrame3D.h"

namespace {

using M = matMatrix3D;
using V = matVector3D;
constexpr double pi = std::numbers::pi;

// Elementary rotations for column vectors: RotZ of a quarter turn takes (1, 0, 0) to (0, 1, 0).
// They are written without FromAngles, so that its closed form is checked against a product and
// not against itself.
M RotX(double a) { return M(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)); }
M RotY(double a) { return M(std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)); }
M RotZ(double a) { return M(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1); }

const M kA(1, 2, 3, 4, 5, 6, 7, 8, 9);
const M kB(9, 8, 7, 6, 5, 4, 3, 2, 1);
// Quarter turns typed as whole numbers: std::cos(pi / 2) is about 6e-17 and not 0, which would
// break the exact comparisons below.
const M kRz90(0, -1, 0, 1, 0, 0, 0, 0, 1);
const M kRx90(1, 0, 0, 0, 0, -1, 0, 1, 0);

TEST(matMatrix3D, DefaultIsNineZerosNotTheUnitMatrix) {
  M zero;
  for (double value : zero.m) EXPECT_EQ(value, 0.0);
  // Fails at the first diagonal value, which lies 1 away from the expected 1.
  EXPECT_FALSE(zero.IsIdentity());
  EXPECT_EQ(M::Identity(), M(1, 0, 0, 0, 1, 0, 0, 0, 1));
  EXPECT_EQ(kA.At(1, 2), 6);
  EXPECT_EQ(kA.Row(2), V(7, 8, 9));
}

TEST(matMatrix3D, ProductsRowByColumn) {
  const struct {
    M a, b, product;
  } cases[] = {
      {kA, kB, M(30, 24, 18, 84, 69, 54, 138, 114, 90)},
      {M::Identity(), kA, kA},
      {kA, M::Identity(), kA},
      {kRz90, kRx90, M(0, 0, 1, 1, 0, 0, 0, 1, 0)},
      {kRx90, kRz90, M(0, -1, 0, 0, 0, -1, 1, 0, 0)},
  };
  // The first value of kA·kB is 1·9 + 2·6 + 3·3 = 30. The two quarter turns appear in both orders
  // with different products, so swapped operands would be noticed.
  for (const auto& c : cases) EXPECT_EQ(c.a * c.b, c.product);
}

TEST(matMatrix3D, ImageOfAColumnVector) {
  const struct {
    M m;
    V v, image;
  } cases[] = {
      {kA, {1, 0, 0}, {1, 4, 7}},     {kA, {1, 1, 1}, {6, 15, 24}}, {kRz90, {1, 0, 0}, {0, 1, 0}},
      {kRx90, {0, 0, 1}, {0, -1, 0}}, {M(), {1, 2, 3}, {0, 0, 0}},
  };
  // kA times (1, 0, 0) must give the first column, (1, 4, 7); a product that treated v as a row
  // would give (1, 2, 3).
  for (const auto& c : cases) EXPECT_EQ(c.m * c.v, c.image);
}

TEST(matMatrix3D, Transpose) {
  EXPECT_EQ(kA.Transpose(), M(1, 4, 7, 2, 5, 8, 3, 6, 9));
  EXPECT_EQ(kA.Transpose().Transpose(), kA);
  // Transposing a product reverses its factors.
  EXPECT_EQ((kA * kB).Transpose(), kB.Transpose() * kA.Transpose());
  // For a rotation the transpose is the inverse, the property InvertRigid rests on.
  EXPECT_EQ(kRz90 * kRz90.Transpose(), M::Identity());
}

TEST(matMatrix3D, IsIdentityNeedsEveryValueStrictlyWithinTheTolerance) {
  // The double nearest to 1 + 1e-12 lies about 1.00009e-12 above 1, so that case falls just
  // outside; the bound itself is met by m1 = 1e-12, which a test with <= would accept.
  const struct {
    int index;
    double value;
    bool identity;
  } cases[] = {
      {-1, 0, true},          // the unit matrix itself
      {0, 1 + 1e-12, false},  // m0 exactly 1 + 1e-12
      {0, 1 + 0.9e-12, true}, {4, 1 - 0.9e-12, true}, {8, 1.5, false},
      {1, 1e-12, false},  // off the diagonal: not strictly below
      {1, 0.9e-12, true},     {6, -0.9e-12, true},    {5, -1e-11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "m" << c.index << "=" << c.value);
    M m = M::Identity();
    // Index -1 leaves the unit matrix untouched.
    if (c.index >= 0) m.m[c.index] = c.value;
    EXPECT_EQ(m.IsIdentity(), c.identity);
  }
}

TEST(matMatrix3D, FromAnglesIsTheTransposeOfRzRyRx) {
  const V cases[] = {{0, 0, 0},        {0, 0, pi / 2},   {pi / 2, 0, 0},       {0, pi / 2, 0},
                     {0.3, -0.4, 1.2}, {-2.5, 1.0, 3.0}, {pi, -pi / 3, pi / 7}};
  for (const V& angles : cases) {
    SCOPED_TRACE(::testing::Message() << "angles " << angles.x << " " << angles.y << " " << angles.z);
    // The rightmost factor acts first on a column vector, so the turn about X comes first. The
    // cases with several non-zero angles would expose a wrong order; single-axis turns cannot.
    ExpectNear(M::FromAngles(angles), (RotZ(angles.z) * RotY(angles.y) * RotX(angles.x)).Transpose(), 1e-15);
  }
  // Exact, since sin 0 is 0 and cos 0 is 1; the -0 that −sin 0 puts in m2 equals +0 under ==.
  EXPECT_EQ(M::FromAngles(V()), M::Identity());
  // The rows are the images of the unit axes: turned by 90 degrees about Z,
  // the workplane's X axis is the parent's Y axis.
  ExpectNear(M::FromAngles(V(0, 0, pi / 2)).Row(0), V(0, 1, 0), 1e-15);
  ExpectNear(M::FromAngles(V(0, 0, pi / 2)).Row(1), V(-1, 0, 0), 1e-15);
  ExpectNear(M::FromAngles(V(pi / 2, 0, 0)).Row(2), V(0, -1, 0), 1e-15);
}

TEST(matFrame3D, DefaultIsTheIdentityNotYetValid) {
  // The transformations do not look at the valid word, so a frame in this state still maps each
  // point to itself.
  matFrame3D frame;
  EXPECT_EQ(frame.rotation, M::Identity());
  EXPECT_EQ(frame.translation, V());
  EXPECT_EQ(frame.valid, 0);
}

TEST(matFrame3D, TransformsPointsWithTranslationAndDirectionsWithout) {
  matFrame3D frame;
  frame.rotation = kRz90;
  frame.translation = V(1, 2, 3);
  const struct {
    V in, point, direction;
  } cases[] = {
      {{1, 0, 0}, {1, 3, 3}, {0, 1, 0}},
      {{0, 1, 0}, {0, 2, 3}, {-1, 0, 0}},
      {{0, 0, 1}, {1, 2, 4}, {0, 0, 1}},
      {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}},
  };
  // For (1, 0, 0) the rotation gives (0, 1, 0), the direction's image; adding (1, 2, 3) gives the
  // point's image (1, 3, 3).
  for (const auto& c : cases) {
    EXPECT_EQ(frame.TransformPoint(c.in), c.point);
    EXPECT_EQ(frame.TransformVector(c.in), c.direction);
    // Copies, because the in-place forms overwrite their argument.
    V p = c.in, v = c.in;
    frame.TransformPointInPlace(p);
    frame.TransformVectorInPlace(v);
    EXPECT_EQ(p, c.point);
    EXPECT_EQ(v, c.direction);
  }
}

TEST(matFrame3D, ComposeAppliesInnerFirstAndOuterSecond) {
  matFrame3D outer;
  outer.rotation = kRz90;
  outer.translation = V(1, 2, 3);
  matFrame3D inner;
  inner.rotation = kRx90;
  inner.translation = V(0, 0, 10);

  const matFrame3D both = matFrame3D::Compose(outer, inner);
  EXPECT_EQ(both.rotation, kRz90 * kRx90);
  EXPECT_EQ(both.translation, V(1, 2, 13));  // Rz90·(0, 0, 10) + (1, 2, 3)
  EXPECT_EQ(both.valid, 1);
  const V points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2, 5, 0.5}};
  for (const V& p : points) {
    EXPECT_EQ(both.TransformPoint(p), outer.TransformPoint(inner.TransformPoint(p)));
    EXPECT_EQ(both.TransformVector(p), outer.TransformVector(inner.TransformVector(p)));
  }

  // In place: pre-multiplying puts the given frame outside; by its inverse
  // takes it off again.
  matFrame3D m = inner;
  m.PreMultiply(outer);
  EXPECT_EQ(m.rotation, both.rotation);
  EXPECT_EQ(m.translation, both.translation);
  // `inner` was never marked valid: Compose sets the word to 1 without reading it from either
  // frame.
  EXPECT_EQ(m.valid, 1);
  m.PreMultiplyByInverse(outer);
  EXPECT_EQ(m.rotation, inner.rotation);
  // Taking `outer` off: (1, 2, 13) − (1, 2, 3) = (0, 0, 10), which the inverse turn about Z leaves
  // as it is.
  EXPECT_EQ(m.translation, inner.translation);
}

TEST(matFrame3D, InvertRigidUndoesTheFrame) {
  matFrame3D f;
  f.rotation = kRz90 * kRx90;
  f.translation = V(1, 2, 3);
  f.valid = 1;
  matFrame3D inverse = f;
  inverse.InvertRigid();
  EXPECT_EQ(inverse.rotation, f.rotation.Transpose());
  // InvertRigid has to transpose the rotation before it uses it on the translation; with the
  // rotation not yet transposed the result would be (-3, -1, -2).
  EXPECT_EQ(inverse.translation, V(-2, -3, -1));  // −Rᵀ·(1, 2, 3)
  EXPECT_EQ(inverse.valid, 1);
  const V points[] = {{0, 0, 0}, {1, 0, 0}, {-2, 5, 0.5}};
  for (const V& p : points) EXPECT_EQ(inverse.TransformPoint(f.TransformPoint(p)), p);

  matFrame3D notValid;
  notValid.InvertRigid();  // the valid word stays as it was
  EXPECT_EQ(notValid.valid, 0);
}

}  // namespace
