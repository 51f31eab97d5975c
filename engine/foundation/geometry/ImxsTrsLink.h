#pragma once
// ImxsTrsLink: the multi-axis transformer's interface (type library
// QVLKINEMATICSLib), through which the engine, the kinematics tree and the
// viewport use the transformer. A dual interface: the user-interface pages
// call it by name through IDispatch, the components through these methods.
//
// Result rule. Every method but Clean, get_Version, GetModulePath and
// get_LastMsgText clears the transformer's message output first and returns
// that output's result code: S_OK when nothing was filed during the call,
// otherwise the code of its last report, (0x80000000 for an error) | 0x00040000
// | category | number, so negative for an error and positive for a message
// without the error flag; the low ten bits are the message number and
// get_LastMsgText holds the text. A failed call (other than
// InitializeMultiaxisProcessor and GetMTDInfo) also discards the loaded
// machine. Only the methods documented to write their integer result do so;
// the others leave it as the caller set it, so callers initialise it.
//
// Arguments. A double[3] is x, y, z. An out double[3] is a caller's array of
// three; where a method accepts a null pointer it says so. The objects that
// cross the two libraries as raw in-process pointers (VT_BYREF VARIANTs of the
// type library) are typed pointers here, with the layouts of
// mtkKinematicChain.h and matTolerances.h: the engine's own machine-coordinate
// sets and positions that the transformer fills, and the transformer's own
// chain and tolerance object that it hands out. The locale manager of
// LinkLocale stays a Variant, as the pages pass it.
//
// Methods are declared in the order of the type library's slots 7 to 61.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"
#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/object/variant.h"

class matTolerances;
class mtkKinematicChain;
class mtkMachineCoordSet;
class mtkPosition;
struct IqvlMTDChain;

struct ImxsTrsLink : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{42B57D75-11A6-405D-B81E-3B54F942D6ED}");
  using Base = qvcom::IDispatch;

  // The next linearised position of the last positioning: copies its axis
  // letters and values into `machineCoords` (the caller's set) and writes its
  // output point, tool vector and feed rate (each of these three may be null
  // and is then skipped); *isSuccessful := 1. None left: *isSuccessful := 0
  // and nothing else is written.
  virtual qvcom::HRESULT GoToNextLinearizedPosition(mtkMachineCoordSet* machineCoords, double outputPoint[3],
                                                    double toolVector[3], double* feedrate, int* isSuccessful) = 0;
  // Copies the whole last connected position into the caller's `position`.
  virtual qvcom::HRESULT GetLastConnectedPos2(mtkPosition* position) = 0;
  virtual qvcom::HRESULT SetModelOrigin(double x, double y, double z, int* result) = 0;
  virtual qvcom::HRESULT SetInitialToolvector(double x, double y, double z, int* result) = 0;
  // The linearisation switch; a tolerance above 1e-8 becomes the linear
  // tolerance (matTolerances::SetLinear), so 0 leaves it; the deviation is
  // not used.
  virtual qvcom::HRESULT SetLinTolerance(std::int32_t isLinearizationNeeded, double toleranceValue,
                                         double vecDeviationDeg, int* result) = 0;
  // Feed-rate recalculation mode 0 to 3 (anything else: none) and its
  // coefficient.
  virtual qvcom::HRESULT SetFeedrateMode(int recalcMethodMode, double arbitraryCoef, int* result) = 0;
  virtual qvcom::HRESULT SetFeedrateLimits(double minRate, double maxRapidRate, double maxFeedRate, int* result) = 0;
  // Prepares a run: checks the axes number against the machine, builds a
  // template machine for 3 to 5 axes, checks the axis limits and opens the
  // engine's terminate event. Does not write `result`.
  virtual qvcom::HRESULT InitializeMultiaxisProcessor(int* result) = 0;
  virtual qvcom::HRESULT get_LastMsgText(qvcom::Bstr* text) = 0;
  // `locale` must hold an IDispatch that answers ILocaleManager; `tableNum`
  // is the translation-file cookie. *result := 1, or 0 with a message.
  virtual qvcom::HRESULT LinkLocale(qvcom::Variant* locale, std::int32_t tableNum, int* result) = 0;
  // Major and minor version ("3, 0"); the engine and the viewport accept only
  // a transformer whose version equals their own.
  virtual qvcom::HRESULT get_Version(qvcom::Bstr* version) = 0;
  virtual qvcom::HRESULT Possible(const double position[3], const double toolVector[3], int* isPossible) = 0;
  virtual qvcom::HRESULT Connected(const double position[3], const double toolVector[3], std::int32_t isRapid,
                                   int* isConnected) = 0;
  // The next target in base coordinates: the tool vector is normalised (a
  // zero one is refused), the machine position solved, and the way to it
  // reconfigured and linearised; *isSet := 1.
  virtual qvcom::HRESULT SetPosition(const double position[3], const double toolVector[3], std::int32_t isRapid,
                                     int* isSet) = 0;
  // Clears the connected-position state and starts from this point and
  // vector; *isReset := 1.
  virtual qvcom::HRESULT Reset(const double position[3], const double toolVector[3], int* isReset) = 0;
  virtual qvcom::HRESULT SetXYZLimits(double xMin, double yMin, double zMin, double xMax, double yMax, double zMax,
                                      int* result) = 0;
  virtual qvcom::HRESULT GetNextLinearizedMove(double* azimuth, double* elevation, double* thirdTilted,
                                               double machineToolXyz[3], double modelPoint[3], double toolVector[3],
                                               double* feedrate, int* isSuccessful) = 0;
  // The default feed rate (the type is not used); negative values are refused.
  virtual qvcom::HRESULT SetDefaultFeedrate(int feedrateType, double feedrateValue, int* result) = 0;
  // Output point 1 tool tip, 2 gauge face, 3 pivot, and the tool length.
  virtual qvcom::HRESULT SetGeometryCompensation(int outputPointCode, double toolLengthCompensation, int* result) = 0;
  // The vector turned by the machine's rotary axes at their current values.
  virtual qvcom::HRESULT RotateVectorByMachineAngles(const double inputToolVector[3], double toolVector[3],
                                                     int* result) = 0;
  virtual qvcom::HRESULT GetInitialToolvectorCoord(int coordIndex, double* coordValue) = 0;
  virtual qvcom::HRESULT GetLastConnectedPos(double* azimuth, double* elevation, double* thirdTilted,
                                             double machineToolXyz[3]) = 0;
  // Resets tolerances and the multi-axis processor and closes the terminate
  // event; returns S_OK and does not write `result`.
  virtual qvcom::HRESULT Clean(int* result) = 0;
  // 3, 4 or 5 (a template machine) or 6 (a full machine-tool definition).
  virtual qvcom::HRESULT SetAxesNumber(int axesNumber, int* result) = 0;
  virtual qvcom::HRESULT GetAxesNumber(int* axesNumber) = 0;
  // Copies the axis letters and values of the connected position into the
  // caller's set.
  virtual qvcom::HRESULT GetMachineCoordSet(mtkMachineCoordSet* machineCoords) = 0;
  virtual qvcom::HRESULT GetAxesNames(qvcom::Bstr* names) = 0;
  virtual qvcom::HRESULT GetModulePath(qvcom::Variant* path) = 0;
  virtual qvcom::HRESULT LoadMTDFile(const qvcom::Bstr& mtdFilePath, qvcom::Bstr* resultInfo) = 0;
  // Reads a machine-tool definition from its XML text; a null text is refused.
  virtual qvcom::HRESULT LoadMTDListing(const qvcom::Bstr& mtdListing, qvcom::Bstr* resultInfo) = 0;
  // "absent", "linear", "rotary" or "not_axis", and the axis's typed number.
  virtual qvcom::HRESULT GetAxisProperties(const qvcom::Bstr& axisName, qvcom::Bstr* type, int* typedNumber) = 0;
  virtual qvcom::HRESULT Set1stRotaryAxis(const qvcom::Bstr& axisName, double axisVectorX, double axisVectorY,
                                          double axisVectorZ, const qvcom::Bstr& axisPlace, double axisOriginX,
                                          double axisOriginY, double axisOriginZ, double minAngleDeg,
                                          double maxAngleDeg, int* result) = 0;
  virtual qvcom::HRESULT Set2ndRotaryAxis(const qvcom::Bstr& axisName, double axisVectorX, double axisVectorY,
                                          double axisVectorZ, const qvcom::Bstr& axisPlace, double axisOriginX,
                                          double axisOriginY, double axisOriginZ, double minAngleDeg,
                                          double maxAngleDeg, int* result) = 0;
  virtual qvcom::HRESULT GetAxisType(const qvcom::Bstr& axisName, qvcom::Bstr* type) = 0;
  virtual qvcom::HRESULT GetPivotPoint(double point[3]) = 0;
  virtual qvcom::HRESULT GetGaugeFacePoint(double point[3]) = 0;
  virtual qvcom::HRESULT GetToolTipPoint(double point[3]) = 0;
  virtual qvcom::HRESULT GetToolVector(double vector[3]) = 0;
  // Retract-and-reconfigure settings; a rate of −1 means none is given.
  virtual qvcom::HRESULT SetRetractAndReconfigure(std::int32_t isEnabled, std::int32_t isReconfigureWithoutRetract,
                                                  std::int32_t isReconfigMinimizationNeeded, int rotationsLimit,
                                                  const qvcom::Bstr& reconfigMode, double withdrawalDist,
                                                  double plungeDistCoef, double retractRate, double retractPlungeRate,
                                                  int* result) = 0;
  virtual qvcom::HRESULT CoDetermineRetractAndReconfigureFeedRates(double retractRate, double retractPlungeRate,
                                                                   int* result) = 0;
  virtual qvcom::HRESULT GetNumOfHeadRotayAxes(int* result) = 0;
  // The transformer's own chain, which lives as long as the transformer.
  virtual qvcom::HRESULT GetKinematicChain(mtkKinematicChain** chain) = 0;
  virtual qvcom::HRESULT GetAxisInfo(const qvcom::Bstr& name, qvcom::Variant* result) = 0;
  virtual qvcom::HRESULT SetAxisInfo(const qvcom::Bstr& name, double vectorX, double vectorY, double vectorZ,
                                     double originX, double originY, double originZ, double limitsMin,
                                     double limitsInit, double limitsMax) = 0;
  virtual qvcom::HRESULT GetMTDListing(qvcom::Bstr* listing) = 0;
  virtual qvcom::HRESULT GetMTDInfo(qvcom::Bstr* info) = 0;
  // Draws the machine's part meshes into the caller's current OpenGL
  // context (matrices, lighting and the context are the caller's); a mesh is
  // read from its file at its first draw, and one that cannot be is skipped.
  virtual qvcom::HRESULT DrawToGLContext() = 0;
  // The box around the meshes read so far (so, after a first draw), in their
  // own coordinates; all zero while none is.
  virtual qvcom::HRESULT GetBoundBox(double* minX, double* minY, double* minZ, double* maxX, double* maxY,
                                     double* maxZ) = 0;
  // 1 tool tip, 2 gauge face, 3 pivot, 4 the user point.
  virtual qvcom::HRESULT SetMachineAttachPoint(int settingCode, const double userPoint[3], int* result) = 0;
  // A new collection over the machine's joints (IqvlMTDChain.h), linked to
  // this transformer's locale manager; the caller owns its one reference.
  virtual qvcom::HRESULT GetMTDChain(IqvlMTDChain** chain) = 0;
  virtual qvcom::HRESULT SetMultiaxisTolerances(double posTolerance, double angTolerance, int isAnglesInDegrees,
                                                int* result) = 0;
  // The transformer's one tolerance object, which lives as long as its
  // library; the engine keeps the pointer and reads and writes through it.
  virtual qvcom::HRESULT GetTolerancesObjectPtr(matTolerances** tolerances) = 0;
  virtual qvcom::HRESULT ResetMachineCoordinates(int* isSuccessful) = 0;
  // Save and restore the connected-position state around a trial positioning.
  virtual qvcom::HRESULT BackupCurrentTransformerState(int* isSuccessful) = 0;
  virtual qvcom::HRESULT RestoreTransformerStateFromBackup(int* isSuccessful) = 0;
};

// The result rule for callers: a call succeeded only when it answered S_OK.
constexpr bool mxsTrsSucceeded(qvcom::HRESULT code) { return code == qvcom::S_OK; }
// A failed call's report carried the error flag.
constexpr bool mxsTrsIsError(qvcom::HRESULT code) { return code < 0; }
// The message number of a failed call: the low ten bits of its code.
constexpr std::int32_t mxsTrsMessageNumber(qvcom::HRESULT code) { return code & 0x3FF; }
