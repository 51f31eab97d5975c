#pragma once
// A working stand-in for the multi-axis transformer, for tests that run the
// engine's positioning for real: a three-axis machine whose axes X, Y and Z
// equal the target point (identity kinematics), optionally with further
// axes at fixed values. Each accepted target comes back as a configurable
// number of evenly spaced linearised positions with configurable feed rates,
// the tool vector is echoed, and any method can be made to fail with a
// result code and a message text. A call log keeps the method names (and the
// numeric arguments) in order.
//
// It keeps the transformer's result rule: every method but Clean,
// get_Version, GetModulePath and get_LastMsgText clears the last message
// and answers S_OK, or the code of the report it filed (injected or its own
// refusal, see ErrorCode). It owns a kinematic chain with the joints
// BASE_FRAME, X, Y, Z and GAUGE_FACE, whose axes follow the connected
// position, and a tolerance object, and hands out pointers to both, as the
// real transformer does. Methods it does not model answer S_OK and change
// nothing.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "compat/object/unknown.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"

namespace qvtest {

class IdentityTrsLink : public qvcom::ComObject<ImxsTrsLink> {
 public:
  // One call: the method's name and its numeric arguments (points and
  // vectors as their three components), in declaration order.
  struct Call {
    const char* method = "";
    std::array<double, 8> args{};
    int argCount = 0;
    double Arg(int index) const { return args[static_cast<std::size_t>(index)]; }
  };

  // The result code of a report filed with the error flag under "Multiaxis
  // error", as the transformer files its own refusals.
  static qvcom::HRESULT ErrorCode(int number);

  IdentityTrsLink();

  // --- Configuration.
  // Positions per accepted target while linearisation is on; the last one
  // is the target. With linearisation off: the target alone. 0: targets are
  // accepted but no position follows (a faulty transformer).
  void SetPositionsPerTarget(int count);
  // Feed rates of a target's positions in order, the last one repeating.
  // Empty (the default): every position carries the default feed rate
  // that SetDefaultFeedrate gave.
  void SetFeeds(std::vector<double> feeds);
  // Axes after X, Y and Z, with fixed values: letters u"AC" and {10, 20}
  // give the machine axes X, Y, Z, A, C.
  void SetExtraAxes(std::u16string_view letters, std::vector<double> values);
  // The machine's X, Y and Z (and the output point) stand this far from the
  // tool point, as with a head's gauge point: the answer is not the target.
  void SetMachineOffset(const matVector3D& offset) { machineOffset_ = offset; }
  // While set, targets are accepted without a solution (isSet 0).
  void SetUnreachable(bool unreachable) { unreachable_ = unreachable; }
  // After `passes` more calls that work, `method` (its name in
  // ImxsTrsLink) answers `code` with `text` as its message and does nothing
  // else, until ClearFailures.
  void InjectFailure(std::string_view method, qvcom::HRESULT code, std::u16string_view text, int passes = 0);
  void ClearFailures() { failures_.clear(); }
  void SetVersion(std::u16string_view version) { version_ = std::u16string(version); }

  // --- Call log (on by default; off for benchmarks, which must not allocate).
  void EnableCallLog(bool on) { logging_ = on; }
  void ClearCallLog() { calls_.clear(); }
  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<std::string> CallNames() const;
  int CountCalls(std::string_view method) const;
  // The last call of `method`; null when there was none.
  const Call* LastCall(std::string_view method) const;

  // --- State that the engine set.
  mtkKinematicChain& Chain() { return chain_; }
  matTolerances& Tolerances() { return tolerances_; }
  int AttachPointCode() const { return attachPointCode_; }
  double ToolLength() const { return toolLength_; }
  int LinearizationOn() const { return linearization_; }
  double DefaultFeed() const { return defaultFeed_; }
  // Linearised positions not yet fetched.
  int PendingPositions() const { return static_cast<int>(positions_.size() - nextPosition_); }
  const std::u16string& Message() const { return message_; }

  // --- IDispatch: nothing by name.
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override;
  qvcom::HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<qvcom::Variant>, qvcom::Variant*,
                        qvcom::ExcepInfo*) override;

  // --- ImxsTrsLink.
  qvcom::HRESULT GoToNextLinearizedPosition(mtkMachineCoordSet* machineCoords, double outputPoint[3],
                                            double toolVector[3], double* feedrate, int* isSuccessful) override;
  qvcom::HRESULT GetLastConnectedPos2(mtkPosition* position) override;
  qvcom::HRESULT SetModelOrigin(double x, double y, double z, int* result) override;
  qvcom::HRESULT SetInitialToolvector(double x, double y, double z, int* result) override;
  qvcom::HRESULT SetLinTolerance(std::int32_t isLinearizationNeeded, double toleranceValue, double vecDeviationDeg,
                                 int* result) override;
  qvcom::HRESULT SetFeedrateMode(int recalcMethodMode, double arbitraryCoef, int* result) override;
  qvcom::HRESULT SetFeedrateLimits(double minRate, double maxRapidRate, double maxFeedRate, int* result) override;
  qvcom::HRESULT InitializeMultiaxisProcessor(int* result) override;
  qvcom::HRESULT get_LastMsgText(qvcom::Bstr* text) override;
  qvcom::HRESULT LinkLocale(qvcom::Variant* locale, std::int32_t tableNum, int* result) override;
  qvcom::HRESULT get_Version(qvcom::Bstr* version) override;
  qvcom::HRESULT Possible(const double position[3], const double toolVector[3], int* isPossible) override;
  qvcom::HRESULT Connected(const double position[3], const double toolVector[3], std::int32_t isRapid,
                           int* isConnected) override;
  qvcom::HRESULT SetPosition(const double position[3], const double toolVector[3], std::int32_t isRapid,
                             int* isSet) override;
  qvcom::HRESULT Reset(const double position[3], const double toolVector[3], int* isReset) override;
  qvcom::HRESULT SetXYZLimits(double xMin, double yMin, double zMin, double xMax, double yMax, double zMax,
                              int* result) override;
  qvcom::HRESULT GetNextLinearizedMove(double* azimuth, double* elevation, double* thirdTilted,
                                       double machineToolXyz[3], double modelPoint[3], double toolVector[3],
                                       double* feedrate, int* isSuccessful) override;
  qvcom::HRESULT SetDefaultFeedrate(int feedrateType, double feedrateValue, int* result) override;
  qvcom::HRESULT SetGeometryCompensation(int outputPointCode, double toolLengthCompensation, int* result) override;
  qvcom::HRESULT RotateVectorByMachineAngles(const double inputToolVector[3], double toolVector[3],
                                             int* result) override;
  qvcom::HRESULT GetInitialToolvectorCoord(int coordIndex, double* coordValue) override;
  qvcom::HRESULT GetLastConnectedPos(double* azimuth, double* elevation, double* thirdTilted,
                                     double machineToolXyz[3]) override;
  qvcom::HRESULT Clean(int* result) override;
  qvcom::HRESULT SetAxesNumber(int axesNumber, int* result) override;
  qvcom::HRESULT GetAxesNumber(int* axesNumber) override;
  qvcom::HRESULT GetMachineCoordSet(mtkMachineCoordSet* machineCoords) override;
  qvcom::HRESULT GetAxesNames(qvcom::Bstr* names) override;
  qvcom::HRESULT GetModulePath(qvcom::Variant* path) override;
  qvcom::HRESULT LoadMTDFile(const qvcom::Bstr& mtdFilePath, qvcom::Bstr* resultInfo) override;
  qvcom::HRESULT LoadMTDListing(const qvcom::Bstr& mtdListing, qvcom::Bstr* resultInfo) override;
  qvcom::HRESULT GetAxisProperties(const qvcom::Bstr& axisName, qvcom::Bstr* type, int* typedNumber) override;
  qvcom::HRESULT Set1stRotaryAxis(const qvcom::Bstr& axisName, double axisVectorX, double axisVectorY,
                                  double axisVectorZ, const qvcom::Bstr& axisPlace, double axisOriginX,
                                  double axisOriginY, double axisOriginZ, double minAngleDeg, double maxAngleDeg,
                                  int* result) override;
  qvcom::HRESULT Set2ndRotaryAxis(const qvcom::Bstr& axisName, double axisVectorX, double axisVectorY,
                                  double axisVectorZ, const qvcom::Bstr& axisPlace, double axisOriginX,
                                  double axisOriginY, double axisOriginZ, double minAngleDeg, double maxAngleDeg,
                                  int* result) override;
  qvcom::HRESULT GetAxisType(const qvcom::Bstr& axisName, qvcom::Bstr* type) override;
  qvcom::HRESULT GetPivotPoint(double point[3]) override;
  qvcom::HRESULT GetGaugeFacePoint(double point[3]) override;
  qvcom::HRESULT GetToolTipPoint(double point[3]) override;
  qvcom::HRESULT GetToolVector(double vector[3]) override;
  qvcom::HRESULT SetRetractAndReconfigure(std::int32_t isEnabled, std::int32_t isReconfigureWithoutRetract,
                                          std::int32_t isReconfigMinimizationNeeded, int rotationsLimit,
                                          const qvcom::Bstr& reconfigMode, double withdrawalDist, double plungeDistCoef,
                                          double retractRate, double retractPlungeRate, int* result) override;
  qvcom::HRESULT CoDetermineRetractAndReconfigureFeedRates(double retractRate, double retractPlungeRate,
                                                           int* result) override;
  qvcom::HRESULT GetNumOfHeadRotayAxes(int* result) override;
  qvcom::HRESULT GetKinematicChain(mtkKinematicChain** chain) override;
  qvcom::HRESULT GetAxisInfo(const qvcom::Bstr& name, qvcom::Variant* result) override;
  qvcom::HRESULT SetAxisInfo(const qvcom::Bstr& name, double vectorX, double vectorY, double vectorZ, double originX,
                             double originY, double originZ, double limitsMin, double limitsInit,
                             double limitsMax) override;
  qvcom::HRESULT GetMTDListing(qvcom::Bstr* listing) override;
  qvcom::HRESULT GetMTDInfo(qvcom::Bstr* info) override;
  qvcom::HRESULT DrawToGLContext() override;
  qvcom::HRESULT GetBoundBox(double* minX, double* minY, double* minZ, double* maxX, double* maxY,
                             double* maxZ) override;
  qvcom::HRESULT SetMachineAttachPoint(int settingCode, const double userPoint[3], int* result) override;
  qvcom::HRESULT GetMTDChain(IqvlMTDChain** chain) override;
  qvcom::HRESULT SetMultiaxisTolerances(double posTolerance, double angTolerance, int isAnglesInDegrees,
                                        int* result) override;
  qvcom::HRESULT GetTolerancesObjectPtr(matTolerances** tolerances) override;
  qvcom::HRESULT ResetMachineCoordinates(int* isSuccessful) override;
  qvcom::HRESULT BackupCurrentTransformerState(int* isSuccessful) override;
  qvcom::HRESULT RestoreTransformerStateFromBackup(int* isSuccessful) override;

 private:
  // A point with its tool vector and feed rate.
  struct Pose {
    matVector3D point;
    matVector3D vector{0, 0, 1};
    double feed = -1.0;
  };
  struct Failure {
    std::string method;
    qvcom::HRESULT code;
    std::u16string text;
    int passes;
  };
  // What BackupCurrentTransformerState saves.
  struct State {
    Pose connected;
    std::vector<Pose> positions;
    std::size_t nextPosition = 0;
  };

  // Start of every method of the result rule: logs the call, clears the
  // message, and answers an injected failure (0 when there is none).
  qvcom::HRESULT Enter(const char* method, std::initializer_list<double> args = {});
  // Files `text` as the message and answers the code of `number`.
  qvcom::HRESULT Refuse(int number, std::u16string_view text);
  void Log(const char* method, std::initializer_list<double> args);
  // The machine axis values of a pose, in the order of `letters_`.
  void WriteAxes(const Pose& pose, mtkMachineCoordSet& set) const;
  // Puts the chain's X, Y and Z joints at the pose's point.
  void MoveChain(const Pose& pose);
  void PlanPositions(const Pose& target);

  mtkKinematicChain chain_;
  matTolerances tolerances_;
  std::u16string letters_ = u"XYZ";
  std::vector<double> extraValues_;
  matVector3D machineOffset_;
  int positionsPerTarget_ = 1;
  std::vector<double> feeds_;
  bool unreachable_ = false;
  std::vector<Failure> failures_;
  std::u16string version_ = u"3, 0";
  bool logging_ = true;
  std::vector<Call> calls_;
  std::u16string message_;

  int attachPointCode_ = 1;
  double toolLength_ = 0.0;
  int linearization_ = 1;
  double defaultFeed_ = 0.0;
  int axesNumber_ = 3;
  Pose connected_;
  std::vector<Pose> positions_;
  std::size_t nextPosition_ = 0;
  State backup_;
};

}  // namespace qvtest
