#include "kinematics/matSolveLinear.h"

#include <gtest/gtest.h>

namespace {

using V = matVector3D;

TEST(matSolveLinear2, CramersRule) {
  const struct {
    double p, q, r, s, t, w;
    int result;
    double u, v;
  } cases[] = {
      {1, 0, 3, 0, 1, 4, 1, 3, 4},        // the unit matrix: u = r, v = w
      {1, 1, 3, 1, 1, 4, 0, 0, 0},        // singular: zeros
      {2, 1, 5, 1, 3, 10, 1, 1, 3},       // 2u + v = 5, u + 3v = 10
      {1e-7, 0, 1, 0, 1e-6, 1, 0, 0, 0},  // determinant 1e-13
      {0, 2, 4, 3, 0, 9, 1, 3, 2},
  };
  for (const auto& c : cases) {
    double u = 99, v = 99;
    EXPECT_EQ(matSolveLinear2(c.p, c.q, c.r, c.s, c.t, c.w, u, v), c.result);
    EXPECT_DOUBLE_EQ(u, c.u);
    EXPECT_DOUBLE_EQ(v, c.v);
  }
}

TEST(matSolveLinear3, ExpressesAVectorInThreeDirections) {
  const V b(3, 5, 7);
  const struct {
    const char* name;
    V u, v, w;
    int result;
    V out;
  } cases[] = {
      {"axis-aligned, y reversed", {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, 1, {3, -5, 7}},
      {"unit directions", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, {3, 5, 7}},
      // |u.x| is 1 but u is no axis: solved in full, not read off.
      {"leaning first direction", {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, 1, {3, 2, 7}},
      {"sheared", {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, 1, {5, -2, 7}},
      {"pivot in y", {0, 2, 0}, {1, 0, 0}, {0, 0, 1}, 1, {2.5, 3, 7}},
      {"pivot in z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1, {7, 3, 5}},
      {"first direction zero", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, {9, 9, 9}},
      {"dependent directions", {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0, {9, 9, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    V out(9, 9, 9);
    EXPECT_EQ(matSolveLinear3(c.u, c.v, c.w, b, out), c.result);
    EXPECT_NEAR(out.x, c.out.x, 1e-14);
    EXPECT_NEAR(out.y, c.out.y, 1e-14);
    EXPECT_NEAR(out.z, c.out.z, 1e-14);
    if (c.result) {
      const V back = out.x * c.u + out.y * c.v + out.z * c.w;
      EXPECT_NEAR((back - b).Length(), 0.0, 1e-13);
    }
  }
}

// A solver prepared once for a machine's three directions answers every
// right-hand side that comes later; whether it can depends on the
// directions alone.
TEST(matLinear3Solver, OnePreparationServesManyRightHandSides) {
  const struct {
    const char* name;
    V u, v, w;
    bool solvable;
  } cases[] = {
      {"axis-aligned", {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, true},
      {"pivot in y, sheared", {0, 2, 0}, {1, 0.5, 0}, {0, 1, 1}, true},
      {"row without u term", {1, 0, 1}, {0, 1, 0}, {0, 0, 1}, true},
      {"dependent directions", {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false},
  };
  const V sides[] = {{3, 5, 7}, {-0.125, 1e6, 0}, {0, 0, 0}, {1e-9, -2e-9, 3e-9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    matLinear3Solver solver;
    solver.Prepare(c.u, c.v, c.w);
    EXPECT_EQ(solver.Solvable(), c.solvable);
    for (const V& b : sides) {
      V out(9, 9, 9);
      EXPECT_EQ(solver.Solve(b, out), c.solvable ? 1 : 0);
      if (!c.solvable) {
        EXPECT_EQ(out, V(9, 9, 9));  // left as it was
        continue;
      }
      const V back = out.x * c.u + out.y * c.v + out.z * c.w;
      EXPECT_NEAR((back - b).Length(), 0.0, 1e-9 * (1.0 + b.Length()));
    }
  }
}

}  // namespace
