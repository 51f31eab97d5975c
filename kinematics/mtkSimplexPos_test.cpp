#include "kinematics/mtkSimplexPos.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/SampleMachines.h"

namespace {

using V = matVector3D;
constexpr double pi = std::numbers::pi;

class SimplexPosTest : public ::testing::Test {
 protected:
  SimplexPosTest() {
    qvtest::BuildHeadHeadBC(chain);
    chain.Update();
    chain.GetCoordinates(coords, mtkKinematicChain::kAllAxes, 1);
  }
  // The tool vector of the head-head machine with B and C at these angles.
  static V ToolVector(double b, double c) {
    return V(std::cos(c) * std::sin(b), std::sin(c) * std::sin(b), std::cos(b));
  }
  static mtkSpacePosition Aim(const V& vector) { return mtkSpacePosition(V(), vector, vector, -1.0); }

  static constexpr int kC = 6, kB = 8;  // records of the rotary axes
  mtkKinematicChain chain;
  mtkInternalCoordSet coords;
};

TEST_F(SimplexPosTest, ConstructionAndClassName) {
  const mtkSimplexPos empty;
  EXPECT_EQ(std::u16string(empty.className), u"mtkSimplexPos");
  EXPECT_TRUE(empty.chain.IsNull());
  EXPECT_EQ(empty.coords[kB].type, mtkJointNone);
  EXPECT_EQ(empty.target.vector, V());
  EXPECT_EQ(empty.isValid, 0);

  coords[kB].SetValue(0.5);
  const mtkSimplexPos vertex(coords, Aim(V(0, 0, 1)), &chain);
  EXPECT_EQ(vertex.chain.get(), &chain);
  EXPECT_EQ(vertex.coords[kB].value, 0.5);
  EXPECT_EQ(vertex.coords[kB].initial, 0.5);  // a record copy
  EXPECT_EQ(vertex.target.vector, V(0, 0, 1));
}

TEST_F(SimplexPosTest, EvaluateScoresTheMissedDirectionTimesTheLimitFactor) {
  coords[kB].SetValue(pi / 4);
  // On target: 0, however close to its limit a coordinate is.
  mtkSimplexPos onTarget(coords, Aim(ToolVector(pi / 4, 0)), &chain);
  EXPECT_EQ(onTarget.Evaluate(), 0.0);
  onTarget.coords[kB].Define(u"B", mtkJointRotary, pi / 4, -pi / 2, pi / 4, 0);  // at its maximum
  EXPECT_EQ(onTarget.Evaluate(), 0.0);

  // Off target: the squared miss, times the largest limit factor (B in the
  // middle of [−π/2, π/2] has 1; at 3π/8 it has 7).
  mtkSimplexPos off(coords, Aim(V(1, 0, 0)), &chain);
  off.coords[kB].SetValue(0.0);
  EXPECT_NEAR(off.Evaluate(), 2.0, 1e-15);  // |(0, 0, 1) − (1, 0, 0)|²
  off.coords[kB].SetValue(3 * pi / 8);
  const double miss = (ToolVector(3 * pi / 8, 0) - V(1, 0, 0)).SquaredLength();
  EXPECT_NEAR(off.Evaluate(), miss * 7.0, 1e-12);
  // Beyond a limit the factor exceeds 1e10.
  off.coords[kB].SetValue(pi);
  EXPECT_GT(off.Evaluate(), 1e10);
  EXPECT_EQ(chain.joints[kB]->coordinate.value, pi);  // the chain took the vertex's values
}

TEST_F(SimplexPosTest, ArithmeticAssignAndDistance) {
  coords[kB].SetValue(0.5);
  coords[kC].SetValue(1.0);
  mtkSimplexPos a(coords, Aim(V(1, 0, 0)), &chain);
  coords[kB].SetValue(0.25);
  coords[kC].SetValue(-1.0);
  mtkSimplexPos b(coords, Aim(V(0, 1, 0)), nullptr);

  EXPECT_DOUBLE_EQ(a.Distance(b), 0.25 * 0.25 + 2.0 * 2.0);
  a.Add(b);
  EXPECT_EQ(a.coords[kB].value, 0.75);
  a.Subtract(b);
  a.Scale(2.0);
  EXPECT_EQ(a.coords[kB].value, 1.0);
  EXPECT_EQ(a.coords[kC].value, 2.0);
  EXPECT_EQ(a.target.vector, V(1, 0, 0));  // arithmetic leaves the aim

  a.value = 3.0;
  a.Assign(b);
  EXPECT_EQ(a.coords[kB].value, 0.25);
  EXPECT_EQ(a.target.vector, V(0, 1, 0));
  EXPECT_TRUE(a.chain.IsNull());
  EXPECT_EQ(a.value, 3.0);  // the cached value is the search's business
  a.Reset();
  EXPECT_EQ(a.coords[kB].type, mtkJointNone);
}

TEST_F(SimplexPosTest, ASearchOverBAndCReachesTheAimDirection) {
  // B 30°, C 60° give the aim; start at B 10°, C 0° with a vertex more per
  // rotary axis, as the general solver sets them up.
  const V aim = ToolVector(pi / 6, pi / 3);
  coords[kB].SetValue(pi / 18);
  std::vector<std::unique_ptr<mtkSimplexPos>> vertices;
  vertices.push_back(std::make_unique<mtkSimplexPos>(coords, Aim(aim), &chain));
  for (int record : {kC, kB}) {
    auto moved = std::make_unique<mtkSimplexPos>(coords, Aim(aim), &chain);
    moved->coords[record].SetValue(moved->coords[record].value + 0.2);
    vertices.push_back(std::move(moved));
  }
  matSimplex simplex;
  simplex.Reset();
  for (auto& vertex : vertices) {
    vertex->isValid = 1;
    simplex.vertices.emplace_back(vertex.get());
  }
  simplex.lastIndex = 2;
  simplex.mode = matSimplex::kReachGoal;
  simplex.tolerance = 1e-12;
  mtkSimplexPos result, trial;
  ASSERT_EQ(matSimplexMinimize(simplex, result, trial), qvcom::S_OK);
  EXPECT_NEAR(result.coords[kB].value, pi / 6, 1e-5);
  EXPECT_NEAR(result.coords[kC].value, pi / 3, 1e-5);
  chain.SetCoordinates(result.coords, mtkKinematicChain::kAllAxes);
  EXPECT_LT((chain.GetToolVector() - aim).Length(), 1e-6);
}

}  // namespace
