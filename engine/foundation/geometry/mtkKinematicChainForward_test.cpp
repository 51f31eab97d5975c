// Forward kinematics of two five-axis machines against positions worked out
// by hand from the machines' geometry (see testing/SampleMachines.h).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/testing/SampleMachines.h"

namespace {

using V = matVector3D;

struct Pose {
  const char* name;
  double x, y, z;
  double first, second;  // the rotary axes in degrees: A and C, or B and C
  V tip, vector;         // in the coordinates of the table
};

void ExpectPose(mtkKinematicChain& chain, const char16_t* firstAxis, const Pose& pose) {
  SCOPED_TRACE(pose.name);
  chain.SetAxisValue(u"X", pose.x);
  chain.SetAxisValue(u"Y", pose.y);
  chain.SetAxisValue(u"Z", pose.z);
  chain.SetAxisValue(firstAxis, pose.first);
  chain.SetAxisValue(u"C", pose.second);

  // Through the links one by one, then through the composed frame.
  ASSERT_EQ(chain.framesValid, 0);
  // The tool position walks the links once for both: the bits of the two walks.
  mtkSpacePosition walked;
  chain.GetToolPosition(walked);
  EXPECT_TRUE(matIsIdentical(walked.point, chain.GetToolTip()));
  EXPECT_TRUE(matIsIdentical(walked.vector, chain.GetToolVector()));
  ExpectNear(chain.GetToolTip(), pose.tip, 1e-12);
  ExpectNear(chain.GetToolVector(), pose.vector, 1e-15);
  chain.UpdateJointFrames();
  ExpectNear(chain.GetToolTip(), pose.tip, 1e-12);
  ExpectNear(chain.GetToolVector(), pose.vector, 1e-15);
  ExpectNear(chain.GetGaugeFacePoint(), pose.tip, 1e-12);

  mtkSpacePosition position(V(), V(), V(9, 9, 9), 42.0);
  chain.GetToolPosition(position);
  EXPECT_TRUE(matIsIdentical(position.point, chain.GetToolTip()));
  EXPECT_TRUE(matIsIdentical(position.vector, chain.GetToolVector()));
  ExpectNear(position.point, pose.tip, 1e-12);
  ExpectNear(position.vector, pose.vector, 1e-15);
  EXPECT_EQ(position.secondVector, V(9, 9, 9));
  EXPECT_EQ(position.feed, 42.0);
}

// Table-table A-C: the head's gauge face stands at m = (x, y, 100 + z). The
// table turns by C about z through the origin, and the C table by A about x
// through (0, 0, 50); in the table's coordinates the tip is therefore
// Rz(−c)·(Rx(−a)·(m − (0, 0, 50)) + (0, 0, 50)), the vector Rz(−c)·Rx(−a)·(0, 0, 1).
TEST(mtkKinematicChainForward, TableTableAC) {
  mtkKinematicChain chain;
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  const double r = std::sqrt(0.5), s3 = std::sqrt(3.0) / 2;
  const Pose poses[] = {
      {"all axes at zero", 0, 0, 0, 0, 0, {0, 0, 100}, {0, 0, 1}},
      // m = (10, 20, 70); less (0, 0, 50): (10, 20, 20); Rx(−90°) takes
      // (x, y, z) to (x, z, −y): (10, 20, −20); plus 50 in z: (10, 20, 30);
      // Rz(−90°) takes (x, y) to (y, −x): (20, −10, 30). Vector: (0, 0, 1) →
      // (0, 1, 0) → (1, 0, 0).
      {"A 90, C 90", 10, 20, -30, 90, 90, {20, -10, 30}, {1, 0, 0}},
      // C alone turns the point about z by −c: (10, 0, 100) by −90° is (0, −10, 100).
      {"C 90 only", 10, 0, 0, 0, 90, {0, -10, 100}, {0, 0, 1}},
      // A alone: m − (0, 0, 50) = (0, 0, 50) by Rx(−90°) is (0, 50, 0), plus 50 in z.
      {"A 90 only", 0, 0, 0, 90, 0, {0, 50, 50}, {0, 1, 0}},
      // m = (5, −7, 112); less 50: (5, −7, 62). Rx(−30°): y' = y·cos30 + z·sin30
      // = −7·s3 + 31, z' = −y·sin30 + z·cos30 = 3.5 + 62·s3; plus 50 in z.
      // Rz(45°): x' = (x − y')·r, y' = (x + y')·r.
      {"A 30, C −45",
       5,
       -7,
       12,
       30,
       -45,
       {(5 - (-7 * s3 + 31)) * r, (5 + (-7 * s3 + 31)) * r, 3.5 + 62 * s3 + 50},
       {-0.5 * r, 0.5 * r, s3}},
  };
  for (const Pose& pose : poses) ExpectPose(chain, u"A", pose);
}

// Head-head B-C: C turns the head about z through (5, 0, 0); B, carried by
// C, turns the spindle about y through (5, 0, 20); the gauge face starts at
// g = (5, 0, −100). The tip is (x, y, z) + Rz(c)·(Ry(b)·(g − (5, 0, 20)) +
// (0, 0, 20)) + (5, 0, 0), the vector Rz(c)·Ry(b)·(0, 0, 1).
TEST(mtkKinematicChainForward, HeadHeadBC) {
  mtkKinematicChain chain;
  qvtest::BuildHeadHeadBC(chain);
  chain.Update();
  const double r = std::sqrt(0.5), s3 = std::sqrt(3.0) / 2;
  const Pose poses[] = {
      {"all axes at zero", 0, 0, 0, 0, 0, {5, 0, -100}, {0, 0, 1}},
      // g − (5, 0, 20) = (0, 0, −120); Ry(90°) takes (x, y, z) to (z, y, −x):
      // (−120, 0, 0); plus 20 in z; Rz(90°) takes (x, y) to (−y, x): (0, −120,
      // 20); plus (5, 0, 0) and (10, 20, −30): (15, −100, −10).
      {"B 90, C 90", 10, 20, -30, 90, 90, {15, -100, -10}, {0, 1, 0}},
      // C alone leaves a tip on the C axis where it is.
      {"C 90 only", 1, 2, 3, 0, 90, {6, 2, -97}, {0, 0, 1}},
      // Ry(30°) of (0, 0, −120): (−60, 0, −120·s3); plus 20 in z. Rz(−45°):
      // (x, y) to ((x + y)·r, (y − x)·r) = (−60·r, 60·r).
      {"B 30, C −45", 5, -7, 12, 30, -45, {-60 * r + 5 + 5, 60 * r - 7, -120 * s3 + 20 + 12}, {0.5 * r, -0.5 * r, s3}},
  };
  for (const Pose& pose : poses) ExpectPose(chain, u"B", pose);
}

TEST(mtkKinematicChainForward, MachineXYZAddsTheAttachPoint) {
  mtkKinematicChain chain;
  qvtest::BuildHeadHeadBC(chain);
  chain.attachCode = mtkKinematicChain::kAttachPivot;
  chain.Update();
  ASSERT_EQ(chain.attachPoint, V(5, 0, 0));
  chain.SetAxisValue(u"X", 10);
  chain.SetAxisValue(u"Y", 20);
  chain.SetAxisValue(u"Z", -30);
  chain.SetAxisValue(u"B", 45);
  EXPECT_EQ(chain.GetMachineXYZ(), V(15, 20, -30));
  EXPECT_EQ(chain.framesValid, 1);
}

TEST(mtkKinematicChainForward, RotateByRotaryAxesTurnsFromTheLastAxisToTheFirst) {
  mtkKinematicChain chain;
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  chain.SetAxisValue(u"A", 90);
  chain.SetAxisValue(u"C", 90);
  // About A's (−1, 0, 0) first: (0, 0, 1) → (0, 1, 0); then about C's
  // (0, 0, −1): (0, 1, 0) → (1, 0, 0). The same as the tool vector.
  V v(0, 0, 1);
  chain.RotateByRotaryAxes(v);
  ExpectNear(v, V(1, 0, 0), 1e-15);
  ExpectNear(v, chain.GetToolVector(), 1e-15);
}

// Frames of a chain that has been through other poses, bit for bit against
// the running product of its links (matFrame3D::Compose, joint by joint): the
// update takes again the rotations it composed before only where every link
// in front of a joint is unchanged.
// The frames and world positions are the running product of the links as
// they stand, bit for bit.
void ExpectProduct(const mtkKinematicChain& chain) {
  matFrame3D product;
  product.valid = 1;
  for (std::size_t i = 0; i < chain.joints.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "joint " << i);
    const mtkJoint& joint = *chain.joints[i];
    EXPECT_TRUE(matIsIdentical(joint.world.point, product.TransformPoint(joint.reference)));
    EXPECT_TRUE(matIsIdentical(joint.world.vector, product.TransformVector(V(0, 0, 1))));
    EXPECT_EQ(joint.worldValid, 1);
    product = matFrame3D::Compose(product, joint.link);
  }
  EXPECT_TRUE(matIsIdentical(chain.frame.rotation, product.rotation));
  EXPECT_TRUE(matIsIdentical(chain.frame.translation, product.translation));
  EXPECT_EQ(chain.framesValid, 1);
}

TEST(mtkKinematicChainForward, FramesAfterOtherPosesAreTheProductOfTheLinksAsTheyStand) {
  const auto expectProduct = ExpectProduct;
  const struct {
    const char* name;
    double x, y, z, a, c;  // degrees for A and C
  } steps[] = {
      {"start", 1, 2, 3, 10, 20},
      {"linear axes only", 4, -5, 6, 10, 20},
      {"C turns: the links after it compose anew", 4, -5, 6, 10, 35},
      {"A turns back", 7, 8, 9, -15, 35},
      {"C as at the start, A as just now: no pose has both", 7, 8, 9, -15, 20},
      {"the first pose again", 1, 2, 3, 10, 20},
      {"zero", 0, 0, 0, 0, 0},
      {"linear axes only again", -1, 0, 1, 0, 0},
  };
  mtkKinematicChain chain;
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    chain.SetAxisValue(u"X", step.x);
    chain.SetAxisValue(u"Y", step.y);
    chain.SetAxisValue(u"Z", step.z);
    chain.SetAxisValue(u"A", step.a);
    chain.SetAxisValue(u"C", step.c);
    chain.UpdateJointFrames();
    expectProduct(chain);
  }

  // A rigid joint's slide (a tool length) and a reference point moved by
  // hand, with every rotation as it stands: the points after them follow.
  ASSERT_TRUE(chain.SetAxisValue(u"GAUGE_FACE", -25.0));
  chain.UpdateJointFrames();
  expectProduct(chain);
  chain.joints[2]->reference = V(0.5, -0.25, 3);
  chain.framesValid = 0;
  chain.UpdateJointFrames();
  expectProduct(chain);
}

// Slides moved after an update: summing the points again from the first one
// moved gives the frames of a whole update, with the rotary axes in front of
// the slides (table-table) or behind them (head-head), turned or not.
TEST(mtkKinematicChainForward, FramesAfterLinearMovesAreTheProductOfTheLinks) {
  const struct {
    const char* name;
    void (*build)(mtkKinematicChain&);
    const char16_t* rotary;
  } machines[] = {{"table-table AC", qvtest::BuildTableTableAC, u"A"}, {"head-head BC", qvtest::BuildHeadHeadBC, u"B"}};
  const struct {
    const char* name;
    double x, y, z, rotary;
    std::u16string_view moved;  // the slides moved last, by SetValue
    double to;
  } steps[] = {
      {"X alone", 1, 2, 3, 0, u"X", 7.5},
      {"Z alone, after a turn", 1, 2, 3, 30, u"Z", -4.25},
      {"Y back where it stood: nothing moves", 1, 2, 3, 30, u"Y", 2},
      {"X after Y and Z", -6, 5, 4, -20, u"X", 0.125},
      {"X and Z, Y between them stays", 1, 2, 3, 30, u"XZ", 9.75},
      {"all three", -6, 5, 4, -20, u"ZYX", -1.5},
      {"one of two back where it stood", 1, 2, 3, 0, u"YZ", 3},
  };
  for (const auto& machine : machines) {
    SCOPED_TRACE(machine.name);
    mtkKinematicChain chain;
    machine.build(chain);
    chain.Update();
    for (const auto& step : steps) {
      SCOPED_TRACE(step.name);
      chain.SetAxisValue(u"X", step.x);
      chain.SetAxisValue(u"Y", step.y);
      chain.SetAxisValue(u"Z", step.z);
      chain.SetAxisValue(machine.rotary, step.rotary);
      chain.UpdateJointFrames();
      std::uint32_t moved = 0;
      for (const char16_t slide : step.moved) {
        std::size_t index = 0;
        while (chain.joints[index]->coordinate.name != std::u16string(1, slide)) ++index;
        if (chain.joints[index]->SetValue(step.to, mtkJoint::kUnitAsIs)) moved |= 1u << index;
      }
      if (moved) chain.framesValid = 0;
      chain.UpdateJointFramesAfterLinearMoves(moved);
      ExpectProduct(chain);
    }
  }

  // Frames never brought up to date are brought up to date whole.
  mtkKinematicChain fresh;
  qvtest::BuildHeadHeadBC(fresh);
  fresh.UpdateJointFramesAfterLinearMoves(1u << (fresh.joints.size() - 1));
  ExpectProduct(fresh);
}

}  // namespace
