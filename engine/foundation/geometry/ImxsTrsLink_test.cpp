#include "engine/foundation/geometry/ImxsTrsLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compat/object/unknown.h"
#include "compat/object/variant.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkPosition.h"

namespace {

using qvcom::HRESULT;
using qvcom::S_OK;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgPointee;

// A transformer whose every method the test scripts.
class MockTrsLink : public qvcom::ComObject<ImxsTrsLink> {
 public:
  HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<qvcom::Variant>, qvcom::Variant*, qvcom::ExcepInfo*) override {
    return qvcom::DISP_E_MEMBERNOTFOUND;
  }

  MOCK_METHOD(HRESULT, GoToNextLinearizedPosition, (mtkMachineCoordSet*, double*, double*, double*, int*), (override));
  MOCK_METHOD(HRESULT, GetLastConnectedPos2, (mtkPosition*), (override));
  MOCK_METHOD(HRESULT, SetModelOrigin, (double, double, double, int*), (override));
  MOCK_METHOD(HRESULT, SetInitialToolvector, (double, double, double, int*), (override));
  MOCK_METHOD(HRESULT, SetLinTolerance, (std::int32_t, double, double, int*), (override));
  MOCK_METHOD(HRESULT, SetFeedrateMode, (int, double, int*), (override));
  MOCK_METHOD(HRESULT, SetFeedrateLimits, (double, double, double, int*), (override));
  MOCK_METHOD(HRESULT, InitializeMultiaxisProcessor, (int*), (override));
  MOCK_METHOD(HRESULT, get_LastMsgText, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, LinkLocale, (qvcom::Variant*, std::int32_t, int*), (override));
  MOCK_METHOD(HRESULT, get_Version, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, Possible, (const double*, const double*, int*), (override));
  MOCK_METHOD(HRESULT, Connected, (const double*, const double*, std::int32_t, int*), (override));
  MOCK_METHOD(HRESULT, SetPosition, (const double*, const double*, std::int32_t, int*), (override));
  MOCK_METHOD(HRESULT, Reset, (const double*, const double*, int*), (override));
  MOCK_METHOD(HRESULT, SetXYZLimits, (double, double, double, double, double, double, int*), (override));
  MOCK_METHOD(HRESULT, GetNextLinearizedMove,
              (double*, double*, double*, double*, double*, double*, double*, int*), (override));
  MOCK_METHOD(HRESULT, SetDefaultFeedrate, (int, double, int*), (override));
  MOCK_METHOD(HRESULT, SetGeometryCompensation, (int, double, int*), (override));
  MOCK_METHOD(HRESULT, RotateVectorByMachineAngles, (const double*, double*, int*), (override));
  MOCK_METHOD(HRESULT, GetInitialToolvectorCoord, (int, double*), (override));
  MOCK_METHOD(HRESULT, GetLastConnectedPos, (double*, double*, double*, double*), (override));
  MOCK_METHOD(HRESULT, Clean, (int*), (override));
  MOCK_METHOD(HRESULT, SetAxesNumber, (int, int*), (override));
  MOCK_METHOD(HRESULT, GetAxesNumber, (int*), (override));
  MOCK_METHOD(HRESULT, GetMachineCoordSet, (mtkMachineCoordSet*), (override));
  MOCK_METHOD(HRESULT, GetAxesNames, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, GetModulePath, (qvcom::Variant*), (override));
  MOCK_METHOD(HRESULT, LoadMTDFile, (const qvcom::Bstr&, qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, LoadMTDListing, (const qvcom::Bstr&, qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, GetAxisProperties, (const qvcom::Bstr&, qvcom::Bstr*, int*), (override));
  MOCK_METHOD(HRESULT, Set1stRotaryAxis,
              (const qvcom::Bstr&, double, double, double, const qvcom::Bstr&, double, double, double, double, double,
               int*),
              (override));
  MOCK_METHOD(HRESULT, Set2ndRotaryAxis,
              (const qvcom::Bstr&, double, double, double, const qvcom::Bstr&, double, double, double, double, double,
               int*),
              (override));
  MOCK_METHOD(HRESULT, GetAxisType, (const qvcom::Bstr&, qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, GetPivotPoint, (double*), (override));
  MOCK_METHOD(HRESULT, GetGaugeFacePoint, (double*), (override));
  MOCK_METHOD(HRESULT, GetToolTipPoint, (double*), (override));
  MOCK_METHOD(HRESULT, GetToolVector, (double*), (override));
  MOCK_METHOD(HRESULT, SetRetractAndReconfigure,
              (std::int32_t, std::int32_t, std::int32_t, int, const qvcom::Bstr&, double, double, double, double,
               int*),
              (override));
  MOCK_METHOD(HRESULT, CoDetermineRetractAndReconfigureFeedRates, (double, double, int*), (override));
  MOCK_METHOD(HRESULT, GetNumOfHeadRotayAxes, (int*), (override));
  MOCK_METHOD(HRESULT, GetKinematicChain, (mtkKinematicChain**), (override));
  MOCK_METHOD(HRESULT, GetAxisInfo, (const qvcom::Bstr&, qvcom::Variant*), (override));
  MOCK_METHOD(HRESULT, SetAxisInfo,
              (const qvcom::Bstr&, double, double, double, double, double, double, double, double, double),
              (override));
  MOCK_METHOD(HRESULT, GetMTDListing, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, GetMTDInfo, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, DrawToGLContext, (), (override));
  MOCK_METHOD(HRESULT, GetBoundBox, (double*, double*, double*, double*, double*, double*), (override));
  MOCK_METHOD(HRESULT, SetMachineAttachPoint, (int, const double*, int*), (override));
  MOCK_METHOD(HRESULT, GetMTDChain, (IqvlMTDChain**), (override));
  MOCK_METHOD(HRESULT, SetMultiaxisTolerances, (double, double, int, int*), (override));
  MOCK_METHOD(HRESULT, GetTolerancesObjectPtr, (matTolerances**), (override));
  MOCK_METHOD(HRESULT, ResetMachineCoordinates, (int*), (override));
  MOCK_METHOD(HRESULT, BackupCurrentTransformerState, (int*), (override));
  MOCK_METHOD(HRESULT, RestoreTransformerStateFromBackup, (int*), (override));
};

TEST(ImxsTrsLink, InterfaceId) {
  EXPECT_EQ(ImxsTrsLink::iid, qvcom::GUID::Parse("{42B57D75-11A6-405D-B81E-3B54F942D6ED}").value());
}

TEST(ImxsTrsLink, ResultRule) {
  const struct {
    HRESULT code;
    bool succeeded, error;
    std::int32_t number;
  } cases[] = {
      {S_OK, true, false, 0},
      {qvcom::MakeResult(0x80040000u | 0x1000u | 209u), false, true, 209},  // an error under a category
      {qvcom::MakeResult(0x80040000u | 213u), false, true, 213},
      {qvcom::MakeResult(0x00040000u | 2u), false, false, 2},            // filed without the error flag
      {qvcom::MakeResult(0x80040802u), false, true, 2},                  // "Unexpected error", category bit 11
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
  mtkKinematicChain chain;
  utlSmartPtr<mtkJoint> joint(new mtkJoint);
  joint->coordinate.name = u"A";
  joint->reference = matVector3D(0, 0, 5);
  chain.joints.push_back(joint);
  matTolerances tolerances;

  auto transformer = qvcom::MakeObject<::testing::NiceMock<MockTrsLink>>();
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
  EXPECT_EQ(joint->worldValid, 1);

  matTolerances* current = nullptr;
  ASSERT_EQ(link->GetTolerancesObjectPtr(&current), S_OK);
  current->SetLinear(0.01);
  EXPECT_EQ(tolerances.linear, 0.01);  // the transformer's own object changed
}

}  // namespace
