/*
 * Checks how a joint is defined, how its link to the next axis is computed, how a new value moves
 * that link, and how the joint is described in the report. The joints come from a helper that
 * calls Define, and link tests then call ComputeLink before SetValue, because SetValue rebuilds
 * the link from the parameters ComputeLink leaves. Links are judged by their numbers and also by
 * what they do to points and directions. Flags such as worldValid are set by hand beforehand, so
 * that a test can see whether an operation drops or keeps them.
 */
#include "engine/foundation/geometry/mtkJoint.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"

namespace {

using V = matVector3D;
constexpr double pi = std::numbers::pi;

// The joint is unlocked and freshly reset; the defaults put it in the head with limits of −10 to
// 10 and an initial value of 0.
mtkJoint Joint(std::int32_t type, const V& origin, const V& direction, double minimum = -10, double maximum = 10,
               double initial = 0, std::int32_t location = mtkLocationHead, const char16_t* name = u"B") {
  mtkJoint joint;
  joint.Define(origin, direction, type, name, location, minimum, maximum, initial, 0, 1);
  return joint;
}

TEST(mtkJoint, DefineNormalisesTheDirectionAndStartsAtTheInitialValue) {
  mtkJoint joint;
  joint.models.emplace_back();
  // Set as if link and world position had been computed, so that the zeros expected below can come
  // from Define alone.
  joint.linkValid = joint.worldValid = 1;
  // The lock is requested together with the value 0.5, and both must hold afterwards: the value is
  // taken before the lock takes effect.
  joint.Define(V(1, 2, 3), V(0, 0, 4), mtkJointRotary, u"C", mtkLocationTable, -1, 1, 0.5, 1, 1);
  EXPECT_TRUE(joint.models.empty());  // reset first
  EXPECT_EQ(joint.definition.point, V(1, 2, 3));
  EXPECT_EQ(joint.reference, V(1, 2, 3));
  EXPECT_EQ(joint.definition.vector, V(0, 0, 1));
  EXPECT_EQ(joint.initialValue, 0.5);
  EXPECT_EQ(joint.location, mtkLocationTable);
  EXPECT_EQ(joint.linkValid, 0);
  EXPECT_EQ(joint.worldValid, 0);
  EXPECT_EQ(joint.Coordinate().name, u"C");
  EXPECT_EQ(joint.Coordinate().value, 0.5);
  EXPECT_EQ(joint.Coordinate().initial, 0.5);
  EXPECT_EQ(joint.Coordinate().locked, 1);
  EXPECT_EQ(joint.Coordinate().limitState, mtkWithinLimits);

  // Without the reset flag the models stay; a short direction stays as it is.
  joint.models.emplace_back();
  joint.Define(V(), V(1e-13, 0, 0), mtkJointRigid, u"R", mtkLocationBase, 0, 0, 0, 0, 0);
  EXPECT_EQ(joint.models.size(), 1u);
  EXPECT_EQ(joint.definition.vector, V(1e-13, 0, 0));
}

// The joint stands at the origin along z, with the identity in front, so the expected parameters
// can be read off the next axis directly. In the skew case the common normal runs from (0, 0, 3)
// to (2, 0, 3): height 3, radius 2, azimuth 0. A tilt of −π/2 about that normal carries z onto y,
// the direction of the next axis.
TEST(mtkJoint, ComputeLinkFindsTheCommonNormalToTheNextAxis) {
  const matFrame3D identity;
  const struct {
    const char* name;
    V nextOrigin, nextDirection;
    double radius, height, tilt, sinTilt, azimuth;
    V normal;  // the x axis of the frame after the link
  } cases[] = {
      {"parallel to z through (3, 4)", {3, 4, 7}, {0, 0, 1}, 5, 0, 0, 0, std::atan2(4.0, 3.0), {0.6, 0.8, 0}},
      {"meeting z at height 5", {0, 0, 5}, {1, 0, 0}, 0, 5, -pi / 2, -1, -pi / 2, {0, -1, 0}},
      {"skew: along y through (2, 0, 3)", {2, 0, 3}, {0, 1, 0}, 2, 3, -pi / 2, -1, 0, {1, 0, 0}},
      {"along z reversed", {0, 0, 0}, {0, 0, -1}, 0, 0, pi, 0, 0, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mtkJoint joint = Joint(mtkJointRotary, V(), V(0, 0, 1));
    const mtkJoint next = Joint(mtkJointRotary, c.nextOrigin, c.nextDirection);
    joint.worldValid = 1;
    EXPECT_EQ(joint.ComputeLink(2, identity, &next), 1);
    EXPECT_EQ(joint.typedNumber, 2);
    EXPECT_EQ(joint.reference, c.nextOrigin);
    EXPECT_NEAR(joint.radius, c.radius, 1e-15);
    EXPECT_NEAR(joint.height, c.height, 1e-15);
    EXPECT_NEAR(joint.tilt, c.tilt, 1e-15);
    EXPECT_NEAR(joint.sinTilt, c.sinTilt, 1e-15);
    // With the identity in front and z as the frame's axis, the cosine of the tilt is just the z
    // component of the next unit direction.
    EXPECT_NEAR(joint.cosTilt, c.nextDirection.z, 1e-15);
    EXPECT_NEAR(joint.azimuth, c.azimuth, 1e-15);
    EXPECT_EQ(joint.linkValid, 1);
    EXPECT_EQ(joint.link.valid, 1);
    // With a next joint the link changes, so the world position marked as current above must be
    // dropped.
    EXPECT_EQ(joint.worldValid, 0);
    // The frame after the link has its z axis on the next axis.
    ExpectNear(joint.link.TransformVector(V(0, 0, 1)), c.nextDirection, 1e-15);
    ExpectNear(joint.link.TransformVector(V(1, 0, 0)), c.normal, 1e-15);
    // The new frame's origin must lie on the next axis, though not at its defined origin. The
    // offset between them is then parallel to the axis and its cross product zero: in the first
    // case (3, 4, 0) − (3, 4, 7) = (0, 0, −7), along z.
    const V foot = joint.link.TransformPoint(V());
    ExpectNear((foot - c.nextOrigin).Cross(c.nextDirection), V(), 1e-14);
  }
}

TEST(mtkJoint, ComputeLinkOfTheLastJointLiftsAlongZ) {
  mtkJoint joint = Joint(mtkJointRigid, V(0, 0, 7), V(0, 0, 1));
  // Carries machine coordinates into the frame in front: the origin at z = 7 becomes z = 5 there,
  // which is the reference, the height and the whole translation of the link.
  matFrame3D lifted;
  lifted.translation = V(0, 0, -2);  // the frame in front of the joint stands 2 higher
  joint.worldValid = 1;
  joint.ComputeLink(0, lifted, nullptr);
  EXPECT_EQ(joint.reference, V(0, 0, 5));
  EXPECT_EQ(joint.height, 5);
  EXPECT_EQ(joint.cosTilt, 1);
  EXPECT_EQ(joint.link.rotation, matMatrix3D::Identity());
  EXPECT_EQ(joint.link.translation, V(0, 0, 5));
  EXPECT_EQ(joint.worldValid, 1);  // kept for the last joint
}

TEST(mtkJoint, ComputeLinkOfANextAxisAHairLongerThanOneStaysANumber) {
  mtkJoint joint = Joint(mtkJointRotary, V(), V(0, 0, 1));
  mtkJoint next = Joint(mtkJointRotary, V(1, 2, 3), V(0, 0, 1));
  // Written past Define, which would normalise it. With a cosine above 1, 1 − cos² is negative and
  // its square root would be no number, which would spread through the link; sine and tilt must
  // come out as 0.
  next.definition.vector = V(0, 0, 1.0000000000000002);  // as rotations can leave it
  joint.ComputeLink(1, matFrame3D(), &next);
  EXPECT_EQ(joint.sinTilt, 0.0);
  EXPECT_EQ(joint.tilt, 0.0);
  EXPECT_FALSE(std::isnan(joint.link.rotation.m[4]));
}

TEST(mtkJoint, SetValueTurnsOrSlidesTheLink) {
  mtkJoint rotary = Joint(mtkJointRotary, V(), V(0, 0, 1), -pi, pi, 0.25);
  mtkJoint next = Joint(mtkJointRotary, V(10, 0, 0), V(0, 0, 1));
  rotary.ComputeLink(1, matFrame3D(), &next);
  // At the initial value 0.25 the link has no turn of its own, so the offset to the next axis
  // appears unrotated. The checks below build on this starting position.
  ASSERT_EQ(rotary.link.translation, V(10, 0, 0));

  rotary.worldValid = 1;
  // 90 degrees are stored as π/2 radians, while the link turns by π/2 − 0.25 ≈ 1.3208, its
  // distance from the initial value.
  EXPECT_EQ(rotary.SetValue(90, mtkJoint::kUnitDegrees), 1);
  EXPECT_EQ(rotary.Coordinate().value, 1.5707963267948966);
  EXPECT_EQ(rotary.worldValid, 0);
  // Turned by value − initial value about z.
  ExpectNear(rotary.link.translation, V(10 * std::cos(pi / 2 - 0.25), 10 * std::sin(pi / 2 - 0.25), 0), 1e-14);
  rotary.worldValid = 1;
  EXPECT_EQ(rotary.SetValue(90, mtkJoint::kUnitDegrees), 0);  // no change
  // 5e-13 from the present value is below the 1e-12 threshold, so the call reports no change and
  // the world position stays current.
  EXPECT_EQ(rotary.SetValue(pi / 2 + 5e-13, mtkJoint::kUnitRadians), 0);
  EXPECT_EQ(rotary.worldValid, 1);
  EXPECT_EQ(rotary.SetValue(0.25, mtkJoint::kUnitAsIs), 1);  // radians
  ExpectNear(rotary.link.translation, V(10, 0, 0), 1e-14);

  // A locked axis keeps its value but the link is rebuilt from it.
  rotary.Coordinate().locked = 1;
  // Spoiled by hand: the right translation can return only if SetValue rebuilds the link although
  // the lock refuses the value.
  rotary.link.translation = V(99, 99, 0);
  EXPECT_EQ(rotary.SetValue(1.0, mtkJoint::kUnitRadians), 1);
  EXPECT_EQ(rotary.Coordinate().value, 0.25);
  ExpectNear(rotary.link.translation, V(10, 0, 0), 1e-14);

  mtkJoint linear = Joint(mtkJointLinear, V(), V(0, 0, 1), -100, 100, 2);
  linear.ComputeLink(1, matFrame3D(), &next);
  EXPECT_EQ(linear.SetValue(90, mtkJoint::kUnitDegrees), 1);  // never converted
  EXPECT_EQ(linear.Coordinate().value, 90);
  EXPECT_EQ(linear.link.translation, V(10, 0, 88));  // height 0 + 90 − 2

  // A joint without an axis type takes the value, but its link has nothing to turn or slide along
  // and keeps its translation.
  mtkJoint none = Joint(mtkJointNone, V(), V(0, 0, 1));
  const matFrame3D before = none.link;
  EXPECT_EQ(none.SetValue(3, mtkJoint::kUnitAsIs), 1);
  EXPECT_EQ(none.Coordinate().value, 3);
  EXPECT_EQ(none.link.translation, before.translation);
}

// The expected texts fix the layout: three decimals, padded on the left to six characters, so 0
// becomes " 0.000" while longer numbers run on. For the table joint the stored direction (−1, 0,
// 0) is shown reversed, and the reversal is why its zeros carry a minus sign.
TEST(mtkJoint, DescribeWritesOneReportEntry) {
  const struct {
    const char* name;
    mtkJoint joint;
    std::int32_t typedNumber;
    const char16_t* text;
  } cases[] = {
      {"rotary axis of the table, in degrees",
       Joint(mtkJointRotary, V(0, 0, 50), V(-1, 0, 0), -pi / 2, pi, pi / 4, mtkLocationTable, u"A"), 2,
       u"2nd Rotary; \"Machine A\";\r\n"
       u"     Direction: ( 1.000 , -0.000 , -0.000 );\r\n"
       u"     Origin   : ( 0.000 ,  0.000 , 50.000 );\r\n"
       u"     Min= -90.000;  Max= 180.000 Init val= 45.000."},
      {"linear axis of the head",
       Joint(mtkJointLinear, V(1, 2, 3), V(0, 1, 0), -100, 1234.5678, 1, mtkLocationHead, u"Y"), 1,
       u"1st Linear; \"Machine Y\";\r\n"
       u"     Direction: ( 0.000 ,  1.000 ,  0.000 );\r\n"
       u"     Origin   : ( 1.000 ,  2.000 ,  3.000 );\r\n"
       u"     Min= -100.000;  Max= 1234.568 Init val=  1.000."},
      {"fourth rotary axis", Joint(mtkJointRotary, V(), V(0, 0, 1), 0, 0, 0, mtkLocationHead, u"D"), 4,
       u"4th Rotary; \"Machine D\";\r\n"
       u"     Direction: ( 0.000 ,  0.000 ,  1.000 );\r\n"
       u"     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
       u"     Min=  0.000;  Max=  0.000 Init val=  0.000."},
      {"third, rigid", Joint(mtkJointRigid, V(), V(0, 0, 1), 0, 0, 0, mtkLocationBase, u"R"), 3,
       u"3rd Rigid; \"Machine R\";\r\n"
       u"     Direction: ( 0.000 ,  0.000 ,  1.000 );\r\n"
       u"     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
       u"     Min=  0.000;  Max=  0.000 Init val=  0.000."},
      {"no ordinal, no type", Joint(mtkJointNone, V(), V(0, 0, 1), 0, 0, 0, mtkLocationHead, u"N"), 0,
       u" -; \"Machine N\";\r\n"
       u"     Direction: ( 0.000 ,  0.000 ,  1.000 );\r\n"
       u"     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
       u"     Min=  0.000;  Max=  0.000 Init val=  0.000."},
      {"twelfth", Joint(mtkJointLinear, V(), V(0, 0, 1), 0, 0, 0, mtkLocationHead, u"W"), 12,
       u"12th Linear; \"Machine W\";\r\n"
       u"     Direction: ( 0.000 ,  0.000 ,  1.000 );\r\n"
       u"     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
       u"     Min=  0.000;  Max=  0.000 Init val=  0.000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mtkJoint joint = c.joint;
    // Define leaves the number at 0; it is normally assigned by ComputeLink, which this test does
    // not call.
    joint.typedNumber = c.typedNumber;
    // Text already present must survive, as Describe appends.
    utlBstring text = u"before|";
    joint.Describe(text);
    EXPECT_EQ(text.ToUtf8(), utlBstring(u"before|" + utlBstring(c.text)).ToUtf8());
  }
}

}  // namespace
