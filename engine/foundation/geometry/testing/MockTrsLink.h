/*
 * Stands in for the transformer interface in unit tests: calls land in gmock, which matches them
 * against the test's expectations and runs the scripted action. The mock computes nothing and
 * keeps no geometry, so a value given to a setter does not come back from a getter unless the test
 * scripts both. Lookup and call by name are fixed to fail instead of being mocked. A call without
 * a script returns a value-initialised HRESULT and leaves its output arguments as the caller had
 * them.
 */
#pragma once
// A transformer whose every method a test scripts (gmock).
#include <gmock/gmock.h>

#include "compat/object/dispatch.h"
#include "compat/object/unknown.h"
#include "compat/object/variant.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"

namespace qvtest {

using qvcom::HRESULT;

// Constructor and destructor live in MockTrsLink.cpp: the mocked methods
// and the vtable are then compiled once, not in every test that uses them.
class MockTrsLink : public qvcom::ComObject<ImxsTrsLink> {
 public:
  MockTrsLink();
  // gmock checks outstanding expectations when the mock is destroyed, so a reference still held at
  // the end of a test delays that check.
  ~MockTrsLink() override;

  // Plain overrides, so EXPECT_CALL cannot be used on this method or on Invoke. Neither writes its
  // output arguments; a caller has just the error code to go by.
  HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<qvcom::Variant>, qvcom::Variant*, qvcom::ExcepInfo*) override {
    return qvcom::DISP_E_MEMBERNOTFOUND;
  }

  // Code that asks for positions until none is left needs a scripted last answer. For example, two
  // WillOnce actions can deliver two positions and a WillRepeatedly after them the end; repeating
  // a position forever gives such a loop no way out.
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
  // A plain value given for a const double* argument is compared as an address, not by the numbers
  // behind it. To check coordinates, use a matcher or action that reads the array during the call;
  // a saved pointer may be stale afterwards.
  MOCK_METHOD(HRESULT, Possible, (const double*, const double*, int*), (override));
  MOCK_METHOD(HRESULT, Connected, (const double*, const double*, std::int32_t, int*), (override));
  MOCK_METHOD(HRESULT, SetPosition, (const double*, const double*, std::int32_t, int*), (override));
  MOCK_METHOD(HRESULT, Reset, (const double*, const double*, int*), (override));
  MOCK_METHOD(HRESULT, SetXYZLimits, (double, double, double, double, double, double, int*), (override));
  MOCK_METHOD(HRESULT, GetNextLinearizedMove, (double*, double*, double*, double*, double*, double*, double*, int*),
              (override));
  MOCK_METHOD(HRESULT, SetDefaultFeedrate, (int, double, int*), (override));
  MOCK_METHOD(HRESULT, SetGeometryCompensation, (int, double, int*), (override));
  MOCK_METHOD(HRESULT, RotateVectorByMachineAngles, (const double*, double*, int*), (override));
  MOCK_METHOD(HRESULT, GetInitialToolvectorCoord, (int, double*), (override));
  MOCK_METHOD(HRESULT, GetLastConnectedPos, (double*, double*, double*, double*), (override));
  MOCK_METHOD(HRESULT, Clean, (int*), (override));
  // SetAxesNumber(5, ...) does not make GetAxesNumber report 5: the getter needs its own action
  // that writes through the int*, since the returned HRESULT carries only the status.
  MOCK_METHOD(HRESULT, SetAxesNumber, (int, int*), (override));
  MOCK_METHOD(HRESULT, GetAxesNumber, (int*), (override));
  MOCK_METHOD(HRESULT, GetMachineCoordSet, (mtkMachineCoordSet*), (override));
  MOCK_METHOD(HRESULT, GetAxesNames, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, GetModulePath, (qvcom::Variant*), (override));
  MOCK_METHOD(HRESULT, LoadMTDFile, (const qvcom::Bstr&, qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, LoadMTDListing, (const qvcom::Bstr&, qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, GetAxisProperties, (const qvcom::Bstr&, qvcom::Bstr*, int*), (override));
  // With eleven parameters, an EXPECT_CALL that names the method without an argument list is the
  // shortest way to accept any values.
  MOCK_METHOD(HRESULT, Set1stRotaryAxis,
              (const qvcom::Bstr&, double, double, double, const qvcom::Bstr&, double, double, double, double, double,
               int*),
              (override));
  MOCK_METHOD(HRESULT, Set2ndRotaryAxis,
              (const qvcom::Bstr&, double, double, double, const qvcom::Bstr&, double, double, double, double, double,
               int*),
              (override));
  MOCK_METHOD(HRESULT, GetAxisType, (const qvcom::Bstr&, qvcom::Bstr*), (override));
  // SetArgPointee writes one double through the pointer. An action that has to fill several
  // coordinates needs SetArrayArgument or a lambda.
  MOCK_METHOD(HRESULT, GetPivotPoint, (double*), (override));
  MOCK_METHOD(HRESULT, GetGaugeFacePoint, (double*), (override));
  MOCK_METHOD(HRESULT, GetToolTipPoint, (double*), (override));
  MOCK_METHOD(HRESULT, GetToolVector, (double*), (override));
  MOCK_METHOD(HRESULT, SetRetractAndReconfigure,
              (std::int32_t, std::int32_t, std::int32_t, int, const qvcom::Bstr&, double, double, double, double, int*),
              (override));
  MOCK_METHOD(HRESULT, CoDetermineRetractAndReconfigureFeedRates, (double, double, int*), (override));
  MOCK_METHOD(HRESULT, GetNumOfHeadRotayAxes, (int*), (override));
  // SetArgPointee copies just the pointer into the caller's variable, so any reference counting
  // the caller relies on has to be done by the action.
  MOCK_METHOD(HRESULT, GetKinematicChain, (mtkKinematicChain**), (override));
  MOCK_METHOD(HRESULT, GetAxisInfo, (const qvcom::Bstr&, qvcom::Variant*), (override));
  MOCK_METHOD(HRESULT, SetAxisInfo,
              (const qvcom::Bstr&, double, double, double, double, double, double, double, double, double), (override));
  MOCK_METHOD(HRESULT, GetMTDListing, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, GetMTDInfo, (qvcom::Bstr*), (override));
  MOCK_METHOD(HRESULT, DrawToGLContext, (), (override));
  MOCK_METHOD(HRESULT, GetBoundBox, (double*, double*, double*, double*, double*, double*), (override));
  MOCK_METHOD(HRESULT, SetMachineAttachPoint, (int, const double*, int*), (override));
  MOCK_METHOD(HRESULT, GetMTDChain, (IqvlMTDChain**), (override));
  MOCK_METHOD(HRESULT, SetMultiaxisTolerances, (double, double, int, int*), (override));
  MOCK_METHOD(HRESULT, GetTolerancesObjectPtr, (matTolerances**), (override));
  MOCK_METHOD(HRESULT, ResetMachineCoordinates, (int*), (override));
  // No state is saved here or brought back by the restore call. A test that cares about backup
  // before restore has to state that order itself, for instance with InSequence.
  MOCK_METHOD(HRESULT, BackupCurrentTransformerState, (int*), (override));
  MOCK_METHOD(HRESULT, RestoreTransformerStateFromBackup, (int*), (override));
};

}  // namespace qvtest
