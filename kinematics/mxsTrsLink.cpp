// The transformer object's frame, set-up and configuration.
#include "kinematics/mxsTrsLink.h"

#include <new>
#include <numbers>

#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mtkInstallation.h"
#include "kinematics/mtkMeshDrawing.h"
#include "kinematics/mxsTerminateEvent.h"

namespace {

constexpr const char16_t* kInvalidParameter = u"Invalid parameter in function %1";
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

// Loaded once here; get_Version and GetModulePath both answer from this object.
mxsTrsLink::mxsTrsLink() { version_.Load(qvtext::Utf8ToUtf16(mtkThisModulePath()).c_str()); }

// The display lists are reached through the chain, so they are deleted before the processor that
// owns the chain is cleared.
mxsTrsLink::~mxsTrsLink() {
  mxsCloseTerminateEvent();
  DeleteDisplayLists(processor_.chain);
  processor_.Clear();
  matGlobalTolerances().SetDefaults();
}

// The destructor's teardown for an object that lives on, so the tool length and configuration flag
// also go back to their unset values. The terminate event is closed here, and
// InitializeMultiaxisProcessor must run again before a stop request can be seen.
void mxsTrsLink::CleanUp() {
  mxsCloseTerminateEvent();
  DeleteDisplayLists(processor_.chain);
  processor_.Clear();
  matGlobalTolerances().SetDefaults();
  toolLength_ = -1.0;
  configurationFlag_ = 0;
}

// Files the message first and then throws, because the exception itself carries neither number nor
// text. It does not return, so callers can use it as a guard and rely on the checked condition in
// the lines that follow.
void mxsTrsLink::Fail(int number, const char16_t* format, const char16_t* argument) {
  messages_.Error(1, number, format, argument);
  throw utlReportedError();
}

void mxsTrsLink::FailMissing(const char16_t* method) { Fail(212, kInvalidParameter, method); }

// Setters that use this call it before their first write, so a locked configuration is refused
// with 209 and stays exactly as it was.
void mxsTrsLink::RequireUnlocked() {
  if (Configuration().configurationLocked != 0)
    Fail(209, u"Multi-Axis Transformer can't be configured because it is locked for configuration");
}

qvcom::HRESULT mxsTrsLink::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  // Only one sink list is offered, so a connection point can be found only for the event interface
  // that events_ serves.
  qvcom::SinkList* const lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<ImxsTrsLink*>(this), lists, eventInterface, out);
}

qvcom::HRESULT mxsTrsLink::Clean(int*) {
  CleanUp();
  return qvcom::S_OK;
}

// Answers directly instead of going through Run, and reports a null pointer by its return code
// alone. No new message is filed, so the text being asked for is not replaced by the asking.
qvcom::HRESULT mxsTrsLink::get_LastMsgText(Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = messages_.LastMsgText().ToBstr();
  return qvcom::S_OK;
}

qvcom::HRESULT mxsTrsLink::get_Version(Bstr* version) {
  if (!version) return qvcom::E_POINTER;
  version_.GetShortVersionBSTR(version);
  return qvcom::S_OK;
}

qvcom::HRESULT mxsTrsLink::GetModulePath(qvcom::Variant* path) {
  if (!path) return qvcom::E_POINTER;
  *path = qvcom::Variant(version_.GetModulePath().ToBstr());
  return qvcom::S_OK;
}

qvcom::HRESULT mxsTrsLink::LinkLocale(qvcom::Variant* locale, std::int32_t tableNum, int* result) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    // A variant holding a reference is followed to its target before the dispatch pointer is
    // taken. A null locale is passed on as a null dispatch pointer.
    mxsLinkLocale(messages_, locale ? locale->Dereferenced().DispatchValue() : nullptr, tableNum, result);
  });
}

qvcom::HRESULT mxsTrsLink::SetModelOrigin(double x, double y, double z, int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    RequireUnlocked();
    Configuration().modelOrigin = matVector3D(x, y, z);
  });
}

qvcom::HRESULT mxsTrsLink::SetInitialToolvector(double x, double y, double z, int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    RequireUnlocked();
    const matVector3D vector(x, y, z);
    // Only a vector of practically no length is refused, since it gives no direction. The length
    // is otherwise free: (0, 0, 5) is accepted and stored as given, without being normalised here.
    if (vector.IsZero(matZeroTolerance)) Fail(203, u"Direction of %1 is undefined", u"Initial tool vector");
    Configuration().initialToolVector = vector;
  });
}

qvcom::HRESULT mxsTrsLink::SetXYZLimits(double xMin, double yMin, double zMin, double xMax, double yMax, double zMax,
                                        int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    RequireUnlocked();
    Configuration().xyzMinimum = matVector3D(xMin, yMin, zMin);
    Configuration().xyzMaximum = matVector3D(xMax, yMax, zMax);
  });
}

// The flag belongs to the processor and the tolerance is global, so neither is part of the
// lockable configuration and no lock check is made. The second double is ignored.
qvcom::HRESULT mxsTrsLink::SetLinTolerance(std::int32_t isLinearizationNeeded, double toleranceValue, double, int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    processor_.linearizationNeeded = isLinearizationNeeded;
    matGlobalTolerances().SetLinear(toleranceValue);  // 0 leaves the tolerance as it is
  });
}

qvcom::HRESULT mxsTrsLink::SetMultiaxisTolerances(double posTolerance, double angTolerance, int isAnglesInDegrees,
                                                  int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    matTolerances& tolerances = matGlobalTolerances();
    tolerances.SetLinear(posTolerance);
    // Angles are kept in radians. With the flag above zero, 0.1 degrees is stored as about
    // 0.001745; with zero or a negative flag the value is taken as radians already.
    tolerances.SetAngular(isAnglesInDegrees > 0 ? angTolerance * kRadiansPerDegree : angTolerance);
  });
}

qvcom::HRESULT mxsTrsLink::SetFeedrateMode(int recalcMethodMode, double arbitraryCoef, int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    RequireUnlocked();
    // The caller's modes 0 to 3 are stored one higher, which leaves 0 for everything outside that
    // range: 2 becomes 3, while -1 and 7 both become 0. The coefficient is stored whichever mode
    // results.
    Configuration().feedrateMode = recalcMethodMode >= 0 && recalcMethodMode <= 3 ? recalcMethodMode + 1 : 0;
    Configuration().feedrateCoefficient = arbitraryCoef;
  });
}

qvcom::HRESULT mxsTrsLink::SetFeedrateLimits(double minRate, double maxRapidRate, double maxFeedRate, int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    RequireUnlocked();
    // The rates must satisfy 0 ≤ minimum ≤ feed maximum ≤ rapid maximum. Written as a negated
    // chain, the test also refuses NaN, for which every comparison is false. The rapid maximum
    // takes part in this check only: 10, 5000 and 2000, in parameter order, store the limits 10
    // and 2000.
    if (!(0.0 <= minRate && minRate <= maxFeedRate && maxFeedRate <= maxRapidRate))
      Fail(212, kInvalidParameter, u"SetFeedrateLimits");
    Configuration().feedrateLimits = {minRate, maxFeedRate};
  });
}

qvcom::HRESULT mxsTrsLink::SetDefaultFeedrate(int, double feedrateValue, int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    // Zero is accepted; only negative rates are refused.
    if (feedrateValue < 0.0) Fail(218, u"Negative feedrate value is not allowed");
    processor_.defaultFeedrate = feedrateValue;
  });
}

qvcom::HRESULT mxsTrsLink::SetRetractAndReconfigure(std::int32_t isEnabled, std::int32_t isReconfigureWithoutRetract,
                                                    std::int32_t isReconfigMinimizationNeeded, int rotationsLimit,
                                                    const Bstr& reconfigMode, double withdrawalDist,
                                                    double plungeDistCoef, double retractRate, double retractPlungeRate,
                                                    int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    // All of these are checked even when the procedure is being switched off, so a disabling call
    // needs valid arguments too. A withdrawal of -1, the value ResetSettings restores, is refused
    // here. The negated form also catches NaN distances. The two rates are left out of the test
    // because zero or less means not set.
    if (!(withdrawalDist >= 0.0 && plungeDistCoef >= 0.0 && plungeDistCoef <= 1.0 && rotationsLimit > 0 &&
          reconfigMode == u"simple"))
      Fail(2, u"Wrong argument in SetRetractAndReconfigure()");
    processor_.retractReconfigure.Configure(isEnabled, isReconfigureWithoutRetract, isReconfigMinimizationNeeded,
                                            rotationsLimit, withdrawalDist, plungeDistCoef, retractRate,
                                            retractPlungeRate);
  });
}

// Call this after SetRetractAndReconfigure: an enabling call there stores both of its rates as
// given and so overwrites any filled in earlier.
qvcom::HRESULT mxsTrsLink::CoDetermineRetractAndReconfigureFeedRates(double retractRate, double retractPlungeRate,
                                                                     int*) {
  return Run(utlInfoOutput::kMultiaxisError,
             [&] { processor_.retractReconfigure.CoDetermineRates(retractRate, retractPlungeRate); });
}

qvcom::HRESULT mxsTrsLink::SetAxesNumber(int axesNumber, int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    // From 3 to 5 the machine is later built from the template axes; 6 stands for a machine
    // definition that the caller loads separately. InitializeMultiaxisProcessor makes that choice.
    if (axesNumber < 3 || axesNumber > 6) Fail(224, u"Only three linear axes possible");
    Configuration().axesNumber = axesNumber;
  });
}

// Builds the axis in a local object and assigns it only after the place and limits have passed, so
// a refused call leaves the previously configured axis intact. A zero direction is not refused
// here; InitializeMultiaxisProcessor checks it once it knows which axes are in use.
qvcom::HRESULT mxsTrsLink::SetRotaryAxis(mtkTemplateTiltedAxis& axis, const char16_t* displayName, const Bstr& name,
                                         const matVector3D& direction, const Bstr& place, const matVector3D& origin,
                                         double minimum, double maximum) {
  return Run(utlInfoOutput::kMachineKinematicsError, [&] {
    mtkTemplateTiltedAxis defined;
    defined.name = utlBstring(name);
    defined.SetVector(direction);
    defined.origin = origin;
    // Only the first character decides, and case matters: "T" and "Table" both mean the table,
    // "table" is refused. An empty place becomes a null character, which avoids reading the front
    // of an empty view and ends in the same failure.
    const char16_t first = place.IsEmpty() ? u'\0' : place.View().front();
    if (first == u'T') defined.place = mtkTemplateTiltedAxis::kOnTable;
    else if (first == u'S')
      defined.place = mtkTemplateTiltedAxis::kOnHead;
    else
      Fail(225, u"%1 : wrong axis place definition", displayName);
    // Equal limits are accepted; only a reversed pair is refused, with the same number and text as
    // a wrong place.
    if (maximum < minimum) Fail(225, u"%1 : wrong axis place definition", displayName);
    defined.minimum = minimum;
    defined.maximum = maximum;
    axis.Assign(defined);
  });
}

qvcom::HRESULT mxsTrsLink::Set1stRotaryAxis(const Bstr& axisName, double axisVectorX, double axisVectorY,
                                            double axisVectorZ, const Bstr& axisPlace, double axisOriginX,
                                            double axisOriginY, double axisOriginZ, double minAngleDeg,
                                            double maxAngleDeg, int*) {
  return SetRotaryAxis(Configuration().firstAxis, u"1st Rotary Axis", axisName,
                       matVector3D(axisVectorX, axisVectorY, axisVectorZ), axisPlace,
                       matVector3D(axisOriginX, axisOriginY, axisOriginZ), minAngleDeg, maxAngleDeg);
}

qvcom::HRESULT mxsTrsLink::Set2ndRotaryAxis(const Bstr& axisName, double axisVectorX, double axisVectorY,
                                            double axisVectorZ, const Bstr& axisPlace, double axisOriginX,
                                            double axisOriginY, double axisOriginZ, double minAngleDeg,
                                            double maxAngleDeg, int*) {
  return SetRotaryAxis(Configuration().secondAxis, u"2nd Rotary Axis", axisName,
                       matVector3D(axisVectorX, axisVectorY, axisVectorZ), axisPlace,
                       matVector3D(axisOriginX, axisOriginY, axisOriginZ), minAngleDeg, maxAngleDeg);
}

// The common path of file, listing and template loads; mode tells the reader how to take the
// source. It throws on failure, so it has to be called inside Run.
void mxsTrsLink::LoadKinematics(const Bstr& source, int mode, Bstr* info) {
  if (source.IsNull()) Fail(226, u"Incorrect function call - no kinematics data available");
  DeleteDisplayLists(processor_.chain);  // the machine is replaced, or discarded when the load fails
  utlBstring text;
  try {
    processor_.LoadKinematics(utlBstring(source), mode, mtkInstallationRootOf(mtkThisModulePath()), &text);
  } catch (...) {
    // The reader's text is handed over on failure as well, before the exception goes on unchanged,
    // so the caller receives whatever was gathered up to that point. A null info, as in the
    // template loads, skips this.
    if (info) *info = text.ToBstr();
    throw;
  }
  if (info) *info = text.ToBstr();
}

qvcom::HRESULT mxsTrsLink::LoadMTDFile(const Bstr& mtdFilePath, Bstr* resultInfo) {
  return Run(utlInfoOutput::kMachineKinematicsError,
             [&] { LoadKinematics(mtdFilePath, mtkKinematicsReader::kFromFile, resultInfo); });
}

qvcom::HRESULT mxsTrsLink::LoadMTDListing(const Bstr& mtdListing, Bstr* resultInfo) {
  return Run(utlInfoOutput::kMachineKinematicsError,
             [&] { LoadKinematics(mtdListing, mtkKinematicsReader::kFromListing, resultInfo); });
}

// Completes the set-up once the axis count and axes are configured: checks the directions the
// count needs, builds the machine from the template for 3 to 5 axes, checks the limits and starts
// listening for the stop signal.
qvcom::HRESULT mxsTrsLink::InitializeMultiaxisProcessor(int*) {
  return Run(
      utlInfoOutput::kMachineKinematicsError,
      [&] {
        const mtkTemplateKinematicsData& configuration = Configuration();
        const auto requireDirection = [&](const mtkTemplateTiltedAxis& axis) {
          // The message is built from the axis's own name: an axis called A gives "Direction of
          // A-rotary axis is undefined".
          if (axis.direction.IsZero(matZeroTolerance))
            Fail(203, u"Direction of %1 is undefined", (axis.name + u"-rotary axis").c_str());
        };
        switch (configuration.axesNumber) {
          case 5:
            requireDirection(configuration.firstAxis);
            requireDirection(configuration.secondAxis);
            LoadKinematics(Bstr(u""), mtkKinematicsReader::kFromTemplate, nullptr);
            break;
          // Four axes need only the first direction and then share the template load of the
          // three-axis case. The second axis is not looked at.
          case 4: requireDirection(configuration.firstAxis); [[fallthrough]];
          case 3: LoadKinematics(Bstr(u""), mtkKinematicsReader::kFromTemplate, nullptr); break;
          case 6: break;  // the definition loaded before
          // SetAxesNumber lets only 3 to 6 through, so none of the counts it stores ends up here.
          default: Fail(210, u"Can't initialise the transformer. The axis number isn't defined");
        }
        // The limits are checked on the loaded chain, so this must follow the switch; for six axes
        // it examines the machine loaded earlier.
        processor_.chain.CheckLimits();
        // Opened last, so a set-up that fails in an earlier step does not open the event.
        // Repeating the initialisation keeps a handle that is already open.
        mxsOpenTerminateEvent();
      },
      OnFailure::kKeep);
}
