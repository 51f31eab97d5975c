/*
 * Checks how joints and chains start out and reset, how a joint is found by name, and how the
 * links multiply up along a chain. MakeJoint builds joints with a reference point and a link, and
 * the tests push them into a chain in order. UpdateJointFrames then places a joint through the
 * links before it and leaves the product of all links in the chain's frame. That work is guarded
 * by framesValid, so a changed link shows in the positions only after the flag is cleared.
 */
#include "engine/foundation/geometry/mtkKinematicChain.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"

namespace {

using M = matMatrix3D;
using V = matVector3D;

// Quarter turns with entries of 0 and ±1 only, so products with the small whole numbers below come
// out exact and can be compared with EXPECT_EQ. This one takes Z to (0, −1, 0) and Y to Z.
const M kRx90(1, 0, 0, 0, 0, -1, 0, 1, 0);
// Takes X to Y and Y to (−1, 0, 0), leaving Z alone.
const M kRz90(0, -1, 0, 1, 0, 0, 0, 0, 1);

matFrame3D Frame(const M& rotation, const V& translation) {
  matFrame3D f;
  f.rotation = rotation;
  f.translation = translation;
  f.valid = 1;
  return f;
}

// Only the name, reference and link are set; the definition keeps its neutral direction (0, 0, 1),
// which the expected world vectors below start from. The default link moves nothing.
utlSmartPtr<mtkJoint> MakeJoint(const char16_t* name, const V& reference = V(), const matFrame3D& link = {}) {
  utlSmartPtr<mtkJoint> joint(new mtkJoint);
  joint->coordinate.name = name;
  joint->reference = reference;
  joint->link = link;
  return joint;
}

TEST(mtkJoint, ConstructionAndResetValues) {
  mtkJoint joint;
  ExpectNeutral(joint.definition);
  ExpectNeutral(joint.world);
  EXPECT_EQ(joint.initialValue, 0.0);
  EXPECT_EQ(joint.location, mtkLocationNone);
  EXPECT_TRUE(joint.coordinate.name.empty());
  EXPECT_EQ(joint.coordinate.limitState, mtkUnlimited);
  for (double v : {joint.tilt, joint.cosTilt, joint.sinTilt, joint.radius, joint.height, joint.azimuth})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(joint.link.rotation, M::Identity());
  EXPECT_EQ(joint.link.translation, V());
  EXPECT_EQ(joint.linkValid, 0);
  EXPECT_EQ(joint.typedNumber, 0);
  EXPECT_EQ(joint.worldValid, 0);
  EXPECT_EQ(joint.reference, V());
  EXPECT_TRUE(joint.models.empty());
  EXPECT_EQ(joint.bounds.empty, 1);

  // These values differ from the defaults, so the checks after Reset can tell a field that was
  // written from one that was never touched.
  joint.definition.point = V(1, 2, 3);
  joint.initialValue = 0.5;
  joint.location = mtkLocationHead;
  joint.coordinate.name = u"B";
  joint.coordinate.type = mtkJointRotary;
  joint.tilt = joint.height = 1.0;
  joint.link = Frame(kRx90, V(0, 0, 4));
  joint.linkValid = joint.typedNumber = joint.worldValid = 1;
  joint.world.point = V(9, 9, 9);
  joint.reference = V(1, 1, 1);
  joint.models.emplace_back();
  joint.bounds.empty = 0;

  joint.Reset();
  ExpectNeutral(joint.definition);
  ExpectNeutral(joint.world);
  EXPECT_EQ(joint.initialValue, 0.0);
  EXPECT_EQ(joint.location, mtkLocationNone);
  EXPECT_TRUE(joint.coordinate.name.empty());
  EXPECT_EQ(joint.coordinate.type, mtkJointNone);
  EXPECT_EQ(joint.tilt, 0.0);
  EXPECT_EQ(joint.height, 0.0);
  EXPECT_EQ(joint.link.rotation, M::Identity());
  EXPECT_EQ(joint.link.valid, 0);
  EXPECT_EQ(joint.linkValid, 0);
  EXPECT_EQ(joint.typedNumber, 0);
  EXPECT_EQ(joint.worldValid, 0);
  EXPECT_EQ(joint.reference, V());
  EXPECT_EQ(joint.bounds.empty, 1);
  EXPECT_EQ(joint.models.size(), 1u);  // the models stay
}

TEST(mtkKinematicChain, ConstructionAndClear) {
  mtkKinematicChain chain;
  EXPECT_TRUE(chain.joints.empty());
  EXPECT_EQ(chain.kinematicType, 0);
  EXPECT_EQ(chain.valid, 0);
  EXPECT_EQ(chain.framesValid, 0);
  EXPECT_EQ(chain.frame.rotation, M::Identity());
  EXPECT_EQ(chain.frame.translation, V());
  EXPECT_TRUE(chain.messages.IsNull());
  EXPECT_TRUE(chain.pivot.IsNull());
  EXPECT_TRUE(chain.gaugeFace.IsNull());
  EXPECT_EQ(chain.attachCode, 0);
  EXPECT_EQ(chain.userPoint, V());
  // mtkPosition's constructor runs Reset, which gives the neutral direction; a default
  // mtkSpacePosition would hold (0, 0, 0) here.
  EXPECT_EQ(chain.initialPosition.space.vector, V(0, 0, 1));

  // One joint is referenced from the joint list, the axis list and the pivot; Clear has to let go
  // of it in all three places.
  chain.joints.push_back(MakeJoint(u"X"));
  chain.allAxes.push_back(chain.joints.front());
  chain.pivot = chain.joints.front();
  chain.axes.names = u"X";
  chain.axes.values = {0.0};
  chain.kinematicType = 1;
  chain.valid = chain.framesValid = 1;
  // Clear takes attachPoint back to zero, while attachCode and userPoint outlive it.
  chain.attachPoint = V(1, 2, 3);
  chain.attachCode = 4;
  chain.userPoint = V(5, 6, 7);
  chain.bounds.empty = 0;

  chain.Clear();
  EXPECT_TRUE(chain.joints.empty());
  EXPECT_TRUE(chain.allAxes.empty());
  EXPECT_TRUE(chain.pivot.IsNull());
  EXPECT_TRUE(chain.axes.names.empty());
  EXPECT_TRUE(chain.axes.values.empty());
  EXPECT_EQ(chain.kinematicType, 0);
  EXPECT_EQ(chain.valid, 0);
  EXPECT_EQ(chain.framesValid, 0);
  EXPECT_EQ(chain.attachPoint, V());
  EXPECT_EQ(chain.bounds.empty, 1);
  EXPECT_EQ(chain.attachCode, 4);  // kept
  EXPECT_EQ(chain.userPoint, V(5, 6, 7));
}

TEST(mtkKinematicChain, FindJointComparesTheWholeNameExactly) {
  mtkKinematicChain chain;
  // X stands at index 0 and again at index 6, so a lookup that ran from the back would return the
  // wrong joint.
  for (const char16_t* name : {u"X", u"Y", u"Z", u"A", u"C", u"GAUGE_FACE", u"X"})
    chain.joints.push_back(MakeJoint(name));
  const struct {
    const char16_t* name;
    int index;  // −1: none
  } cases[] = {
      {u"X", 0},                                   // the first of two
      {u"C", 4},  {u"GAUGE_FACE", 5}, {u"x", -1},  // differs only in letter case
      {u"c", -1}, {u"XY", -1},        {u"GAUGE", -1}, {u"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.name).ToUtf8());
    const utlSafePointer<mtkJoint> found = chain.FindJoint(c.name);
    if (c.index < 0) {
      EXPECT_TRUE(found.IsNull());
    } else {
      // Compares addresses, not names: the second X has an equal name and would otherwise pass.
      EXPECT_EQ(found.get(), chain.joints[c.index].get());
    }
  }
  EXPECT_TRUE(mtkKinematicChain().FindJoint(u"X").IsNull());
}

TEST(mtkKinematicChain, UpdateJointFramesCarriesEachReferenceThroughTheLinksBeforeIt) {
  struct JointCase {
    V reference;
    matFrame3D link;
    V worldPoint, worldVector;
  };
  // Last case, third joint: its reference (0, 0, 1) goes through the second link first, giving (0,
  // −1, 0) + (0, 0, 2) = (0, −1, 2), then through the first, giving (1, 0, 2) + (5, 0, 0) = (6, 0,
  // 2). A joint's own link does not move its own point; it acts on the joints after it and on the
  // frame.
  const struct {
    const char* name;
    std::vector<JointCase> joints;
    matFrame3D frame;  // the product of all links
  } cases[] = {
      {"no joints", {}, Frame(M::Identity(), V())},
      {"one joint", {{{1, 2, 3}, Frame(kRz90, V(5, 0, 0)), {1, 2, 3}, {0, 0, 1}}}, Frame(kRz90, V(5, 0, 0))},
      {"lift, tilt about X, then a point along the tilted Z",
       {{{0, 0, 0}, Frame(M::Identity(), V(0, 0, 10)), {0, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, Frame(kRx90, V()), {1, 0, 10}, {0, 0, 1}},
        {{0, 0, 5}, Frame(M::Identity(), V()), {0, -5, 10}, {0, -1, 0}}},
       Frame(kRx90, V(0, 0, 10))},
      {"turn about Z with an offset",
       {{{0, 0, 0}, Frame(kRz90, V(5, 0, 0)), {0, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, Frame(kRx90, V(0, 0, 2)), {5, 1, 0}, {0, 0, 1}},
        {{0, 0, 1}, Frame(M::Identity(), V()), {6, 0, 2}, {1, 0, 0}}},
       Frame(kRz90 * kRx90, V(5, 0, 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mtkKinematicChain chain;
    for (const auto& j : c.joints) chain.joints.push_back(MakeJoint(u"J", j.reference, j.link));
    chain.UpdateJointFrames();
    EXPECT_EQ(chain.framesValid, 1);
    EXPECT_EQ(chain.frame.rotation, c.frame.rotation);
    EXPECT_EQ(chain.frame.translation, c.frame.translation);
    EXPECT_EQ(chain.frame.valid, 1);
    for (std::size_t i = 0; i < c.joints.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "joint " << i);
      const mtkJoint& joint = *chain.joints[i];
      EXPECT_EQ(joint.world.point, c.joints[i].worldPoint);
      EXPECT_EQ(joint.world.vector, c.joints[i].worldVector);
      // The second direction and the feed keep their neutral values even where the links turn the
      // main direction, as in mtkSpacePosition::Transform.
      EXPECT_EQ(joint.world.secondVector, V(0, 0, 1));
      EXPECT_EQ(joint.world.feed, -1.0);
      EXPECT_EQ(joint.worldValid, 1);
    }
  }
}

TEST(mtkKinematicChain, UpdateJointFramesDoesNothingWhileTheFramesAreValid) {
  mtkKinematicChain chain;
  chain.joints.push_back(MakeJoint(u"Z", V(), Frame(M::Identity(), V(0, 0, 10))));
  chain.joints.push_back(MakeJoint(u"B", V(1, 0, 0)));
  chain.UpdateJointFrames();
  ASSERT_EQ(chain.joints[1]->world.point, V(1, 0, 10));

  // A changed link without clearing framesValid: a second update does nothing.
  chain.joints[0]->link.translation = V(0, 0, 20);
  // Serves as a marker: a pass that did the work would set it back to 1.
  chain.joints[1]->worldValid = 0;
  chain.UpdateJointFrames();
  EXPECT_EQ(chain.joints[1]->world.point, V(1, 0, 10));
  EXPECT_EQ(chain.joints[1]->worldValid, 0);
  EXPECT_EQ(chain.frame.translation, V(0, 0, 10));

  // Once the transformer clears the flag, the frames follow the new link.
  chain.framesValid = 0;
  // The reference (1, 0, 0) is now lifted by 20 instead of 10, and the marker is set again.
  chain.UpdateJointFrames();
  EXPECT_EQ(chain.joints[1]->world.point, V(1, 0, 20));
  EXPECT_EQ(chain.joints[1]->worldValid, 1);
  EXPECT_EQ(chain.frame.translation, V(0, 0, 20));
}

}  // namespace
