#pragma once
// The transformer object: the one class through which every other component
// uses the multi-axis transformer. It holds the multi-axis processor, which
// owns the machine, and answers ImxsTrsLink by its virtual methods and by
// name (the user-interface pages).
//
// Every method but Clean, get_Version, GetModulePath and get_LastMsgText
// clears the message output, reports under "Multiaxis error" (or "Machine
// Kinematics error"), and answers S_OK or the error code of what it
// reported. A failure of any method but InitializeMultiaxisProcessor and
// GetMTDInfo discards the machine as Clean does; the client configures it
// again. Errors reach clients only through that code, the thread's error
// information and LastMsgText.
#include <cstdint>

#include "compat/object/connection.h"
#include "compat/object/dispatch.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlVersion.h"
#include "kinematics/mxsObjectFrame.h"
#include "kinematics/mxsProcessor.h"
#include "kinematics/mxsTrsLinkClass.h"

class mxsTrsLink final : public qvcom::DispatchObject<mxsTrsLink, ImxsTrsLink, qvcom::IConnectionPointContainer> {
 public:
  using HRESULT = qvcom::HRESULT;
  using Bstr = qvcom::Bstr;

  mxsTrsLink();
  ~mxsTrsLink() override;

  // ImxsTrsLink
  HRESULT GoToNextLinearizedPosition(mtkMachineCoordSet* machineCoords, double outputPoint[3], double toolVector[3],
                                     double* feedrate, int* isSuccessful) override;
  HRESULT GetLastConnectedPos2(mtkPosition* position) override;
  HRESULT SetModelOrigin(double x, double y, double z, int* result) override;
  HRESULT SetInitialToolvector(double x, double y, double z, int* result) override;
  HRESULT SetLinTolerance(std::int32_t isLinearizationNeeded, double toleranceValue, double vecDeviationDeg,
                          int* result) override;
  HRESULT SetFeedrateMode(int recalcMethodMode, double arbitraryCoef, int* result) override;
  HRESULT SetFeedrateLimits(double minRate, double maxRapidRate, double maxFeedRate, int* result) override;
  HRESULT InitializeMultiaxisProcessor(int* result) override;
  HRESULT get_LastMsgText(Bstr* text) override;
  HRESULT LinkLocale(qvcom::Variant* locale, std::int32_t tableNum, int* result) override;
  HRESULT get_Version(Bstr* version) override;
  HRESULT Possible(const double position[3], const double toolVector[3], int* isPossible) override;
  HRESULT Connected(const double position[3], const double toolVector[3], std::int32_t isRapid,
                    int* isConnected) override;
  HRESULT SetPosition(const double position[3], const double toolVector[3], std::int32_t isRapid, int* isSet) override;
  HRESULT Reset(const double position[3], const double toolVector[3], int* isReset) override;
  HRESULT SetXYZLimits(double xMin, double yMin, double zMin, double xMax, double yMax, double zMax,
                       int* result) override;
  HRESULT GetNextLinearizedMove(double* azimuth, double* elevation, double* thirdTilted, double machineToolXyz[3],
                                double modelPoint[3], double toolVector[3], double* feedrate,
                                int* isSuccessful) override;
  HRESULT SetDefaultFeedrate(int feedrateType, double feedrateValue, int* result) override;
  HRESULT SetGeometryCompensation(int outputPointCode, double toolLengthCompensation, int* result) override;
  HRESULT RotateVectorByMachineAngles(const double inputToolVector[3], double toolVector[3], int* result) override;
  HRESULT GetInitialToolvectorCoord(int coordIndex, double* coordValue) override;
  HRESULT GetLastConnectedPos(double* azimuth, double* elevation, double* thirdTilted,
                              double machineToolXyz[3]) override;
  HRESULT Clean(int* result) override;
  HRESULT SetAxesNumber(int axesNumber, int* result) override;
  HRESULT GetAxesNumber(int* axesNumber) override;
  HRESULT GetMachineCoordSet(mtkMachineCoordSet* machineCoords) override;
  HRESULT GetAxesNames(Bstr* names) override;
  HRESULT GetModulePath(qvcom::Variant* path) override;
  HRESULT LoadMTDFile(const Bstr& mtdFilePath, Bstr* resultInfo) override;
  HRESULT LoadMTDListing(const Bstr& mtdListing, Bstr* resultInfo) override;
  HRESULT GetAxisProperties(const Bstr& axisName, Bstr* type, int* typedNumber) override;
  HRESULT Set1stRotaryAxis(const Bstr& axisName, double axisVectorX, double axisVectorY, double axisVectorZ,
                           const Bstr& axisPlace, double axisOriginX, double axisOriginY, double axisOriginZ,
                           double minAngleDeg, double maxAngleDeg, int* result) override;
  HRESULT Set2ndRotaryAxis(const Bstr& axisName, double axisVectorX, double axisVectorY, double axisVectorZ,
                           const Bstr& axisPlace, double axisOriginX, double axisOriginY, double axisOriginZ,
                           double minAngleDeg, double maxAngleDeg, int* result) override;
  HRESULT GetAxisType(const Bstr& axisName, Bstr* type) override;
  HRESULT GetPivotPoint(double point[3]) override;
  HRESULT GetGaugeFacePoint(double point[3]) override;
  HRESULT GetToolTipPoint(double point[3]) override;
  HRESULT GetToolVector(double vector[3]) override;
  HRESULT SetRetractAndReconfigure(std::int32_t isEnabled, std::int32_t isReconfigureWithoutRetract,
                                   std::int32_t isReconfigMinimizationNeeded, int rotationsLimit,
                                   const Bstr& reconfigMode, double withdrawalDist, double plungeDistCoef,
                                   double retractRate, double retractPlungeRate, int* result) override;
  HRESULT CoDetermineRetractAndReconfigureFeedRates(double retractRate, double retractPlungeRate, int* result) override;
  HRESULT GetNumOfHeadRotayAxes(int* result) override;
  HRESULT GetKinematicChain(mtkKinematicChain** chain) override;
  HRESULT GetAxisInfo(const Bstr& name, qvcom::Variant* result) override;
  HRESULT SetAxisInfo(const Bstr& name, double vectorX, double vectorY, double vectorZ, double originX, double originY,
                      double originZ, double limitsMin, double limitsInit, double limitsMax) override;
  HRESULT GetMTDListing(Bstr* listing) override;
  HRESULT GetMTDInfo(Bstr* info) override;
  HRESULT DrawToGLContext() override;
  HRESULT GetBoundBox(double* minX, double* minY, double* minZ, double* maxX, double* maxY, double* maxZ) override;
  HRESULT SetMachineAttachPoint(int settingCode, const double userPoint[3], int* result) override;
  HRESULT GetMTDChain(IqvlMTDChain** chain) override;
  HRESULT SetMultiaxisTolerances(double posTolerance, double angTolerance, int isAnglesInDegrees, int* result) override;
  HRESULT GetTolerancesObjectPtr(matTolerances** tolerances) override;
  HRESULT ResetMachineCoordinates(int* isSuccessful) override;
  HRESULT BackupCurrentTransformerState(int* isSuccessful) override;
  HRESULT RestoreTransformerStateFromBackup(int* isSuccessful) override;

  // IConnectionPointContainer: the one connection point, for the events.
  HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;

  static const qvcom::DispatchTable<mxsTrsLink>& DispatchMembers();

  // The set-up record, for code of this library.
  mtkTemplateKinematicsData& Configuration() { return processor_.reader.configuration; }

 private:
  enum class OnFailure { kClean, kKeep };

  // The common frame of the methods: clear the message output, choose the
  // category, run the body, and on a raised error report it (as "Unexpected
  // error" when nothing was reported) and, unless kept, clean up.
  template <class Body>
  HRESULT Run(int category, Body&& body, OnFailure onFailure = OnFailure::kClean);
  void CleanUp();
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* argument = nullptr);
  // 212 for a missing by-reference argument of `method`. Inline: every
  // move's calls check theirs.
  void Require(const void* pointer, const char16_t* method) {
    if (!pointer) FailMissing(method);
  }
  [[noreturn]] void FailMissing(const char16_t* method);
  // 209 while the set-up is locked.
  void RequireUnlocked();
  void LoadKinematics(const Bstr& source, int mode, Bstr* info);
  HRESULT SetRotaryAxis(mtkTemplateTiltedAxis& axis, const char16_t* displayName, const Bstr& name,
                        const matVector3D& direction, const Bstr& place, const matVector3D& origin, double minimum,
                        double maximum);
  HRESULT GetChainPoint(double point[3], const char16_t* wrongArgument, matVector3D (*get)(mtkKinematicChain&));
  mxsSilentMessages messages_{ImxsTrsLink::iid, kTransformerClass.clsid};
  mxsProcessor processor_{&messages_};
  utlVersion version_;
  std::int32_t configurationFlag_ = 0;  // cleared by Clean, SetPosition and Reset; nothing reads it
  double toolLength_ = -1.0;
  qvcom::SinkList events_{kTransformerEventsIid};
};

template <class Body>
inline qvcom::HRESULT mxsTrsLink::Run(int category, Body&& body, OnFailure onFailure) {
  if (mxsRunFramed(messages_, category, body) && onFailure == OnFailure::kClean) CleanUp();
  return messages_.GetResultCode();
}
