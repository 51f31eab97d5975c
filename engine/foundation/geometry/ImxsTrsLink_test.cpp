/*
 * Checks the interface a transformer offers to its clients: its identifier, the helpers that sort
 * its result codes, and the way a client gets from an object VARIANT to the transformer's chain
 * and tolerances. A mock stands in for the transformer, and its getters hand out pointers to
 * objects on the test's stack. The last test therefore proves sharing: what is changed through a
 * pointer handed out must show in the test's own object.
 */
#include "engine/foundation/geometry/ImxsTrsLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compat/object/unknown.h"
#include "compat/object/variant.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"

namespace {

using qvcom::HRESULT;
using qvcom::S_OK;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgPointee;

using qvtest::MockTrsLink;

TEST(ImxsTrsLink, InterfaceId) {
  EXPECT_EQ(ImxsTrsLink::iid, qvcom::GUID::Parse("{42B57D75-11A6-405D-B81E-3B54F942D6ED}").value());
}

// Success and error are no opposites: S_FALSE and 0x00040002 count as neither, since only S_OK
// succeeds here and an error needs the top bit. The number leaves out the category bits:
// 0x80040802 ends in 0x802, which without bit 11 is 2.
TEST(ImxsTrsLink, ResultRule) {
  const struct {
    HRESULT code;
    bool succeeded, error;
    std::int32_t number;
  } cases[] = {
      {S_OK, true, false, 0},
      {qvcom::MakeResult(0x80040000u | 0x1000u | 209u), false, true, 209},  // an error under a category
      {qvcom::MakeResult(0x80040000u | 213u), false, true, 213},
      {qvcom::MakeResult(0x00040000u | 2u), false, false, 2},  // filed without the error flag
      {qvcom::MakeResult(0x80040802u), false, true, 2},        // "Unexpected error", category bit 11
      {qvcom::MakeResult(0x80040000u | 0x1000u | 1023u), false, true, 1023},
      {qvcom::S_FALSE, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << static_cast<std::uint32_t>(c.code));
    EXPECT_EQ(mxsTrsSucceeded(c.code), c.succeeded);
    EXPECT_EQ(mxsTrsIsError(c.code), c.error);
    EXPECT_EQ(mxsTrsMessageNumber(c.code), c.number);
  }
}

TEST(ImxsTrsLink, ReachedThroughADispatchVariantAndHandsOutItsOwnObjects) {
  // Chain and tolerances are declared before the transformer, so they outlive the mock that hands
  // out their addresses.
  mtkKinematicChain chain;
  utlSmartPtr<mtkJoint> joint(new mtkJoint);
  joint->coordinate.name = u"A";
  joint->reference = matVector3D(0, 0, 5);
  chain.joints.push_back(joint);
  matTolerances tolerances;

  auto transformer = qvcom::MakeObject<::testing::NiceMock<MockTrsLink>>();
  // WillOnce also fails the test if the getter is called a second time.
  EXPECT_CALL(*transformer, GetKinematicChain(_)).WillOnce(DoAll(SetArgPointee<0>(&chain), Return(S_OK)));
  EXPECT_CALL(*transformer, GetTolerancesObjectPtr(_)).WillOnce(DoAll(SetArgPointee<0>(&tolerances), Return(S_OK)));

  // The engine receives the transformer as an object VARIANT and asks it for
  // the interface.
  qvcom::Variant handed(static_cast<qvcom::IDispatch*>(transformer.Get()));
  ASSERT_EQ(handed.Type(), qvcom::VT_DISPATCH);
  auto link = qvcom::QueryAs<ImxsTrsLink>(handed.DispatchValue());
  ASSERT_TRUE(link);
  EXPECT_EQ(link.Get(), static_cast<ImxsTrsLink*>(transformer.Get()));
  EXPECT_TRUE(link.As<qvcom::IUnknown>());

  mtkKinematicChain* shared = nullptr;
  ASSERT_EQ(link->GetKinematicChain(&shared), S_OK);
  ASSERT_EQ(shared, &chain);
  shared->UpdateJointFrames();
  EXPECT_EQ(shared->FindJoint(u"A")->world.point, matVector3D(0, 0, 5));
  // Read through the test's own pointer, so the chain updated the very joint that was put in.
  EXPECT_EQ(joint->worldValid, 1);

  matTolerances* current = nullptr;
  ASSERT_EQ(link->GetTolerancesObjectPtr(&current), S_OK);
  current->SetLinear(0.01);
  EXPECT_EQ(tolerances.linear, 0.01);  // the transformer's own object changed
}

}  // namespace
