/*
 * Answers the transformer interface from a small in-memory model, so that positioning code gets
 * predictable results. A target given to SetPosition is planned into a queue of poses, becomes the
 * connected pose and moves the chain's joints; GoToNextLinearizedPosition then hands the queue out
 * one pose per call, while the other getters read the connected pose. These three pieces of state
 * (queue, connected pose, chain) must change together, which is why Reset, Clean and the restore
 * also end up at MoveChain. Settings act on targets planned later, not on poses already queued.
 * Methods that can be made to fail start with Enter, before they touch any state.
 */
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/geometry/testing/SampleMachines.h"

namespace qvtest {

using qvcom::HRESULT;
using qvcom::S_OK;

namespace {

matVector3D Vector(const double v[3]) { return matVector3D(v[0], v[1], v[2]); }

void Put(const matVector3D& v, double out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

// Builds a failure code from the error bit, facility 4 and the number in the low bits. For number
// 213 (0xD5) the value passed on is 0x80000000 + 0x40000 + 0x2000 + 0xD5 = 0x800420D5. The numbers
// used here stay below 2048, so they do not run into the 4 shifted up by 11 bits.
HRESULT IdentityTrsLink::ErrorCode(int number) {
  return qvcom::MakeResult(0x80000000u | 0x00040000u | (4u << 11) | static_cast<std::uint32_t>(number));
}

IdentityTrsLink::IdentityTrsLink() {
  const matVector3D zero, up(0, 0, 1);
  // The base frame first, as the machine-tool definition reader lays chains
  // out: the first joint's frame is the base's.
  AddJoints(chain_, {
                        {u"BASE_FRAME", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
                        {u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}, -1e6, 1e6},
                        {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}, -1e6, 1e6},
                        {u"Z", mtkJointLinear, mtkLocationHead, zero, {0, 0, 1}, -1e6, 1e6},
                        {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, zero, up, 0, 0},
                    });
  chain_.Update();
  // Room for 64 logged calls, so the log does not regrow during a short test.
  calls_.reserve(64);
}

// --- Configuration and log

void IdentityTrsLink::SetPositionsPerTarget(int count) { positionsPerTarget_ = std::max(count, 0); }

void IdentityTrsLink::SetFeeds(std::vector<double> feeds) { feeds_ = std::move(feeds); }

// Replaces the earlier extra axes rather than adding to them. The values are cut or padded with
// zeros to one per letter, which keeps letters_ exactly three longer than extraValues_; WriteAxes
// relies on that when it copies. Letters u"AC" with {10} give the names XYZAC and the extra values
// 10 and 0.
void IdentityTrsLink::SetExtraAxes(std::u16string_view letters, std::vector<double> values) {
  letters_ = u"XYZ";
  letters_ += letters;
  values.resize(letters.size(), 0.0);
  extraValues_ = std::move(values);
}

// Failures are kept in the order they were injected, and a second one for the same method does not
// replace the first. With passes = 2 the first two calls work, and the third and later ones fail.
void IdentityTrsLink::InjectFailure(std::string_view method, HRESULT code, std::u16string_view text, int passes) {
  failures_.push_back({std::string(method), code, std::u16string(text), passes});
}

std::vector<std::string> IdentityTrsLink::CallNames() const {
  std::vector<std::string> names;
  for (const Call& call : calls_) names.emplace_back(call.method);
  return names;
}

int IdentityTrsLink::CountCalls(std::string_view method) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.method == method; }));
}

// Searches from the newest call backwards. The pointer leads into the log itself, so a further
// logged call or ClearCallLog may invalidate it; read it before calling the link again.
const IdentityTrsLink::Call* IdentityTrsLink::LastCall(std::string_view method) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->method == method) return &*it;
  return nullptr;
}

void IdentityTrsLink::Log(const char* method, std::initializer_list<double> args) {
  if (!logging_) return;
  Call call;
  call.method = method;
  for (double a : args) {
    // Arguments beyond the capacity of Call::args are dropped. The longest list passed in,
    // SetPosition's seven values, fits in the eight places.
    if (call.argCount == static_cast<int>(call.args.size())) break;
    call.args[static_cast<std::size_t>(call.argCount++)] = a;
  }
  calls_.push_back(call);
}

// Logs first, so a call that is made to fail still shows up in the log and in CountCalls. Callers
// test the result for non-zero and return it at once, which leaves their state and outputs as they
// were.
HRESULT IdentityTrsLink::Enter(const char* method, std::initializer_list<double> args) {
  Log(method, args);
  message_.clear();
  for (Failure& failure : failures_) {
    if (failure.method != method) continue;
    // A failure that still has passes left uses one up and lets the search go on, so a later entry
    // for the same method can still answer this call. Once passes is 0 the entry stays in force
    // and hides those behind it.
    if (failure.passes > 0) {
      --failure.passes;
      continue;
    }
    message_ = failure.text;
    return failure.code;
  }
  return S_OK;
}

HRESULT IdentityTrsLink::Refuse(int number, std::u16string_view text) {
  message_ = std::u16string(text);
  return ErrorCode(number);
}

// --- The model

void IdentityTrsLink::WriteAxes(const Pose& pose, mtkMachineCoordSet& set) const {
  // Names and values are written together and in the same order, so the set's n-th letter belongs
  // to its n-th value.
  set.names = letters_;
  const std::size_t count = letters_.size();
  // Values rewritten in place: a set of the same size costs no allocation.
  if (set.values.size() != count) set.values.assign(count, 0.0);
  set.values[0] = pose.point.x + machineOffset_.x;
  set.values[1] = pose.point.y + machineOffset_.y;
  set.values[2] = pose.point.z + machineOffset_.z;
  // Starts behind X, Y and Z; the set has exactly letters_.size() values by now, so the copy fills
  // it to the end. The extra values are fixed and take no machine offset.
  std::copy(extraValues_.begin(), extraValues_.end(), set.values.begin() + 3);
}

// The joints take the bare tool point without the machine offset. With an offset of 100 in Z and a
// target at Z 5, the Z joint stands at 5 while WriteAxes reports 105.
void IdentityTrsLink::MoveChain(const Pose& pose) {
  if (chain_.xAxis) chain_.xAxis->SetValue(pose.point.x, mtkJoint::kUnitAsIs);
  if (chain_.yAxis) chain_.yAxis->SetValue(pose.point.y, mtkJoint::kUnitAsIs);
  if (chain_.zAxis) chain_.zAxis->SetValue(pose.point.z, mtkJoint::kUnitAsIs);
  // Frames worked out for the old joint values no longer hold, so the flag is cleared after each
  // move.
  chain_.framesValid = 0;
}

// Drops whatever was left of the previous target and queues the poses of the new one. It reads
// connected_ as the starting point, so it has to run before the target is stored there. The
// machine offset is not applied here but when a pose is read out.
void IdentityTrsLink::PlanPositions(const Pose& target) {
  positions_.clear();
  nextPosition_ = 0;
  // Without linearization at most one pose is queued, yet a setting of 0 still gives none. With a
  // count of 0 the loop below does not run, so nothing is divided by zero.
  const int count = linearization_ ? positionsPerTarget_ : std::min(positionsPerTarget_, 1);
  const Pose from = connected_;
  for (int i = 1; i <= count; ++i) {
    // With four positions from X 0 to X 10, t runs 0.25, 0.5, 0.75, 1 and gives X 2.5, 5, 7.5 and
    // 10.
    const double t = static_cast<double>(i) / count;
    Pose pose;
    // The last pose copies the target instead of interpolating, so rounding cannot shift the end
    // point.
    pose.point = i == count ? target.point : from.point + (target.point - from.point) * t;
    pose.vector = i == count ? target.vector : from.vector + (target.vector - from.vector) * t;
    // A blend of two unit vectors is shorter than one: halfway between (0,0,1) and (1,0,0) it is
    // (0.5,0,0.5), about 0.707 long.
    pose.vector.Normalize();
    const std::size_t index = static_cast<std::size_t>(i - 1);
    // Feeds {100, 200} over three positions give 100, 200, 200. The feed is fixed at planning
    // time, so a default feed set afterwards reaches only the next target.
    pose.feed = feeds_.empty() ? defaultFeed_ : feeds_[std::min(index, feeds_.size() - 1)];
    positions_.push_back(pose);
  }
}

// --- IDispatch

HRESULT IdentityTrsLink::GetIDOfName(std::u16string_view, qvcom::DISPID*) { return qvcom::DISP_E_UNKNOWNNAME; }

HRESULT IdentityTrsLink::Invoke(qvcom::DISPID, std::uint16_t, std::span<qvcom::Variant>, qvcom::Variant*,
                                qvcom::ExcepInfo*) {
  return qvcom::DISP_E_MEMBERNOTFOUND;
}

// --- Positioning

HRESULT IdentityTrsLink::SetPosition(const double position[3], const double toolVector[3], std::int32_t isRapid,
                                     int* isSet) {
  if (HRESULT failed = Enter("SetPosition", {position[0], position[1], position[2], toolVector[0], toolVector[1],
                                             toolVector[2], static_cast<double>(isRapid)}))
    return failed;
  Pose target;
  target.point = Vector(position);
  target.vector = Vector(toolVector);
  // Refused before anything is planned: the connected pose and the queue of the previous target
  // stay in place, and isSet is not written.
  if (target.vector.IsZero(matZeroTolerance)) return Refuse(213, u"Zero tool vector");
  target.vector.Normalize();
  // An unreachable target is not an error: the code is S_OK and only isSet tells. The earlier pose
  // and its remaining queue are kept.
  if (unreachable_) {
    if (isSet) *isSet = 0;
    return S_OK;
  }
  // The order matters: planning needs the old connected pose as its start. Were the target stored
  // first, every queued pose would lie on the target.
  PlanPositions(target);
  connected_ = target;
  MoveChain(target);
  if (isSet) *isSet = 1;
  return S_OK;
}

HRESULT IdentityTrsLink::Reset(const double position[3], const double toolVector[3], int* isReset) {
  if (HRESULT failed =
          Enter("Reset", {position[0], position[1], position[2], toolVector[0], toolVector[1], toolVector[2]}))
    return failed;
  // Checked before the state changes, so a refused reset leaves the queue and the connected pose
  // alone.
  if (!isReset) return Refuse(212, u"Invalid parameter in function Reset");
  positions_.clear();
  nextPosition_ = 0;
  connected_.point = Vector(position);
  connected_.vector = Vector(toolVector);
  connected_.vector.Normalize();
  // The pose queued below carries this value, so the first fetch after a reset reports a feed of
  // -1 and not the default feed.
  connected_.feed = -1.0;
  MoveChain(connected_);
  // The start is a position of its own, as after a positioning.
  positions_.push_back(connected_);
  *isReset = 1;
  return S_OK;
}

HRESULT IdentityTrsLink::GoToNextLinearizedPosition(mtkMachineCoordSet* machineCoords, double outputPoint[3],
                                                    double toolVector[3], double* feedrate, int* isSuccessful) {
  if (HRESULT failed = Enter("GoToNextLinearizedPosition")) return failed;
  // Running out of poses is the normal end of a fetch loop: S_OK with isSuccessful 0, and the
  // other outputs keep their old contents.
  if (nextPosition_ >= positions_.size()) {
    if (isSuccessful) *isSuccessful = 0;
    return S_OK;
  }
  // The index moves on only after Enter has let the call through, so an injected failure does not
  // lose a pose and the next working call returns it.
  const Pose& pose = positions_[nextPosition_++];
  if (machineCoords) WriteAxes(pose, *machineCoords);
  // The output point is shifted by the machine offset like the axis values, while the tool vector
  // is passed on as planned.
  if (outputPoint) Put(pose.point + machineOffset_, outputPoint);
  if (toolVector) Put(pose.vector, toolVector);
  if (feedrate) *feedrate = pose.feed;
  if (isSuccessful) *isSuccessful = 1;
  return S_OK;
}

HRESULT IdentityTrsLink::GetMachineCoordSet(mtkMachineCoordSet* machineCoords) {
  if (HRESULT failed = Enter("GetMachineCoordSet")) return failed;
  if (machineCoords) WriteAxes(connected_, *machineCoords);
  return S_OK;
}

HRESULT IdentityTrsLink::GetLastConnectedPos2(mtkPosition* position) {
  if (HRESULT failed = Enter("GetLastConnectedPos2")) return failed;
  if (!position) return S_OK;
  // Cleared first so that fields not set below do not keep values from an earlier use of the
  // caller's object.
  position->Reset();
  WriteAxes(connected_, position->axes);
  position->space.point = connected_.point;
  position->space.vector = connected_.vector;
  position->outputPoint = connected_.point + machineOffset_;
  // The connected pose carries no planned feed; feeds are put on the queued poses only, so this is
  // -1.
  position->feedRate = connected_.feed;
  // The coordinates come from the chain's joints, not from connected_, and are right only because
  // each change of the connected pose is followed by MoveChain.
  chain_.GetCoordinates(position->coords, mtkKinematicChain::kAllAxes, 1);
  return S_OK;
}

HRESULT IdentityTrsLink::GetToolVector(double vector[3]) {
  if (HRESULT failed = Enter("GetToolVector")) return failed;
  if (!vector) return Refuse(2, u"Wrong argument in GetToolVector()");
  Put(connected_.vector, vector);
  return S_OK;
}

HRESULT IdentityTrsLink::GetToolTipPoint(double point[3]) {
  if (HRESULT failed = Enter("GetToolTipPoint")) return failed;
  if (point) Put(connected_.point, point);
  return S_OK;
}

HRESULT IdentityTrsLink::RotateVectorByMachineAngles(const double inputToolVector[3], double toolVector[3],
                                                     int* result) {
  if (HRESULT failed =
          Enter("RotateVectorByMachineAngles", {inputToolVector[0], inputToolVector[1], inputToolVector[2]}))
    return failed;
  if (!toolVector) return Refuse(220, u"Wrong pointer to toolvector");
  // No rotary axis turns anything.
  for (int i = 0; i < 3; ++i) toolVector[i] = inputToolVector[i];
  if (result) *result = 1;
  return S_OK;
}

HRESULT IdentityTrsLink::BackupCurrentTransformerState(int* isSuccessful) {
  if (HRESULT failed = Enter("BackupCurrentTransformerState")) return failed;
  // Saves the pose, the whole queue and the read index, so a restore resumes in the middle of a
  // target. Settings such as tolerances, feeds and linearization are not part of it. A second
  // backup overwrites the first.
  backup_ = {connected_, positions_, nextPosition_};
  if (isSuccessful) *isSuccessful = 1;
  return S_OK;
}

HRESULT IdentityTrsLink::RestoreTransformerStateFromBackup(int* isSuccessful) {
  if (HRESULT failed = Enter("RestoreTransformerStateFromBackup")) return failed;
  connected_ = backup_.connected;
  positions_ = backup_.positions;
  nextPosition_ = backup_.nextPosition;
  // The chain is not in the backup, so its joints are put back from the restored pose. The backup
  // itself is kept and can be restored again.
  MoveChain(connected_);
  if (isSuccessful) *isSuccessful = 1;
  return S_OK;
}

// --- Settings

HRESULT IdentityTrsLink::SetLinTolerance(std::int32_t isLinearizationNeeded, double toleranceValue,
                                         double vecDeviationDeg, int* result) {
  if (HRESULT failed =
          Enter("SetLinTolerance", {static_cast<double>(isLinearizationNeeded), toleranceValue, vecDeviationDeg}))
    return failed;
  linearization_ = isLinearizationNeeded;
  // A value at or below the smallest tolerance leaves the linear tolerance unchanged, while the
  // linearization switch above has already taken effect. The vector deviation is only logged.
  if (toleranceValue > matSmallestTolerance) tolerances_.SetLinear(toleranceValue);
  return S_OK;
}

HRESULT IdentityTrsLink::SetDefaultFeedrate(int feedrateType, double feedrateValue, int* result) {
  if (HRESULT failed = Enter("SetDefaultFeedrate", {static_cast<double>(feedrateType), feedrateValue})) return failed;
  if (feedrateValue < 0) return Refuse(218, u"Negative feed rate");
  defaultFeed_ = feedrateValue;
  return S_OK;
}

HRESULT IdentityTrsLink::SetGeometryCompensation(int outputPointCode, double toolLengthCompensation, int* result) {
  if (HRESULT failed = Enter("SetGeometryCompensation", {static_cast<double>(outputPointCode), toolLengthCompensation}))
    return failed;
  if (outputPointCode < 1 || outputPointCode > 3)
    return Refuse(2, u"Wrong setting of geometry compensation (unknown type of output point)");
  // Both arguments are checked before either is stored, so a refused call keeps the earlier pair.
  // The stored values are there to be read back; they do not shift the reported axes.
  if (toolLengthCompensation < 0) return Refuse(219, u"Negative tool length is not allowed");
  attachPointCode_ = outputPointCode;
  toolLength_ = toolLengthCompensation;
  return S_OK;
}

HRESULT IdentityTrsLink::SetFeedrateMode(int recalcMethodMode, double arbitraryCoef, int* result) {
  return Enter("SetFeedrateMode", {static_cast<double>(recalcMethodMode), arbitraryCoef});
}

HRESULT IdentityTrsLink::SetFeedrateLimits(double minRate, double maxRapidRate, double maxFeedRate, int* result) {
  return Enter("SetFeedrateLimits", {minRate, maxRapidRate, maxFeedRate});
}

HRESULT IdentityTrsLink::SetAxesNumber(int axesNumber, int* result) {
  if (HRESULT failed = Enter("SetAxesNumber", {static_cast<double>(axesNumber)})) return failed;
  // Accepts 3 to 6. The number is only kept for GetAxesNumber and does not change letters_, which
  // decides how many axis values are written.
  if (axesNumber < 3 || axesNumber > 6) return Refuse(224, u"Only three linear axes possible");
  axesNumber_ = axesNumber;
  return S_OK;
}

HRESULT IdentityTrsLink::GetAxesNumber(int* axesNumber) {
  if (HRESULT failed = Enter("GetAxesNumber")) return failed;
  if (axesNumber) *axesNumber = axesNumber_;
  return S_OK;
}

HRESULT IdentityTrsLink::GetNumOfHeadRotayAxes(int* result) {
  if (HRESULT failed = Enter("GetNumOfHeadRotayAxes")) return failed;
  // Stays 0 even when SetExtraAxes has added letters, as those axes do not turn the tool.
  if (result) *result = 0;
  return S_OK;
}

HRESULT IdentityTrsLink::SetMachineAttachPoint(int settingCode, const double userPoint[3], int* result) {
  return Enter("SetMachineAttachPoint", {static_cast<double>(settingCode)});
}

HRESULT IdentityTrsLink::Clean(int*) {
  // Calls Log instead of Enter, so an injected failure has no effect here and the last message
  // survives.
  Log("Clean", {});
  // Assigned in place, so a pointer handed out by GetTolerancesObjectPtr stays valid and sees the
  // default values. Feeds, extra axes, machine offset and the backup are not reset.
  tolerances_ = matTolerances();
  positions_.clear();
  nextPosition_ = 0;
  connected_ = Pose();
  linearization_ = 1;
  MoveChain(connected_);
  return S_OK;
}

HRESULT IdentityTrsLink::get_LastMsgText(qvcom::Bstr* text) {
  // Going through Enter would clear the message before it could be read. This way the text of the
  // last refusal can be fetched more than once.
  Log("get_LastMsgText", {});
  if (text) *text = qvcom::Bstr(message_);
  return S_OK;
}

HRESULT IdentityTrsLink::get_Version(qvcom::Bstr* version) {
  Log("get_Version", {});
  if (version) *version = qvcom::Bstr(version_);
  return S_OK;
}

HRESULT IdentityTrsLink::GetKinematicChain(mtkKinematicChain** chain) {
  if (HRESULT failed = Enter("GetKinematicChain")) return failed;
  // Points at a member: the caller must not delete it or use it after this object is gone. Later
  // targets move the same chain, so the caller sees its joints change.
  if (chain) *chain = &chain_;
  return S_OK;
}

HRESULT IdentityTrsLink::GetTolerancesObjectPtr(matTolerances** tolerances) {
  if (HRESULT failed = Enter("GetTolerancesObjectPtr")) return failed;
  if (tolerances) *tolerances = &tolerances_;
  return S_OK;
}

HRESULT IdentityTrsLink::GetAxesNames(qvcom::Bstr* names) {
  if (HRESULT failed = Enter("GetAxesNames")) return failed;
  if (names) *names = qvcom::Bstr(letters_);
  return S_OK;
}

// --- Not modelled: S_OK, nothing changes.

HRESULT IdentityTrsLink::SetModelOrigin(double x, double y, double z, int*) {
  return Enter("SetModelOrigin", {x, y, z});
}
HRESULT IdentityTrsLink::SetInitialToolvector(double x, double y, double z, int*) {
  return Enter("SetInitialToolvector", {x, y, z});
}
// Here and in the methods below the output arguments are left as passed in, so a caller has to
// preset them. Such a call still lands in the log, clears the last message and can be made to
// fail.
HRESULT IdentityTrsLink::InitializeMultiaxisProcessor(int*) { return Enter("InitializeMultiaxisProcessor"); }
HRESULT IdentityTrsLink::LinkLocale(qvcom::Variant*, std::int32_t, int*) { return Enter("LinkLocale"); }
HRESULT IdentityTrsLink::Possible(const double*, const double*, int*) { return Enter("Possible"); }
HRESULT IdentityTrsLink::Connected(const double*, const double*, std::int32_t, int*) { return Enter("Connected"); }
HRESULT IdentityTrsLink::SetXYZLimits(double, double, double, double, double, double, int*) {
  return Enter("SetXYZLimits");
}
HRESULT IdentityTrsLink::GetNextLinearizedMove(double*, double*, double*, double*, double*, double*, double*, int*) {
  return Enter("GetNextLinearizedMove");
}
HRESULT IdentityTrsLink::GetInitialToolvectorCoord(int, double*) { return Enter("GetInitialToolvectorCoord"); }
HRESULT IdentityTrsLink::GetLastConnectedPos(double*, double*, double*, double*) {
  return Enter("GetLastConnectedPos");
}
HRESULT IdentityTrsLink::GetModulePath(qvcom::Variant*) {
  Log("GetModulePath", {});
  return S_OK;
}
HRESULT IdentityTrsLink::LoadMTDFile(const qvcom::Bstr&, qvcom::Bstr*) { return Enter("LoadMTDFile"); }
HRESULT IdentityTrsLink::LoadMTDListing(const qvcom::Bstr&, qvcom::Bstr*) { return Enter("LoadMTDListing"); }
HRESULT IdentityTrsLink::GetAxisProperties(const qvcom::Bstr&, qvcom::Bstr*, int*) {
  return Enter("GetAxisProperties");
}
HRESULT IdentityTrsLink::Set1stRotaryAxis(const qvcom::Bstr&, double, double, double, const qvcom::Bstr&, double,
                                          double, double, double, double, int*) {
  return Enter("Set1stRotaryAxis");
}
HRESULT IdentityTrsLink::Set2ndRotaryAxis(const qvcom::Bstr&, double, double, double, const qvcom::Bstr&, double,
                                          double, double, double, double, int*) {
  return Enter("Set2ndRotaryAxis");
}
HRESULT IdentityTrsLink::GetAxisType(const qvcom::Bstr&, qvcom::Bstr*) { return Enter("GetAxisType"); }
HRESULT IdentityTrsLink::GetPivotPoint(double*) { return Enter("GetPivotPoint"); }
HRESULT IdentityTrsLink::GetGaugeFacePoint(double*) { return Enter("GetGaugeFacePoint"); }
HRESULT IdentityTrsLink::SetRetractAndReconfigure(std::int32_t, std::int32_t, std::int32_t, int, const qvcom::Bstr&,
                                                  double, double, double, double, int*) {
  return Enter("SetRetractAndReconfigure");
}
HRESULT IdentityTrsLink::CoDetermineRetractAndReconfigureFeedRates(double retractRate, double retractPlungeRate, int*) {
  return Enter("CoDetermineRetractAndReconfigureFeedRates", {retractRate, retractPlungeRate});
}
HRESULT IdentityTrsLink::GetAxisInfo(const qvcom::Bstr&, qvcom::Variant*) { return Enter("GetAxisInfo"); }
HRESULT IdentityTrsLink::SetAxisInfo(const qvcom::Bstr&, double, double, double, double, double, double, double, double,
                                     double) {
  return Enter("SetAxisInfo");
}
HRESULT IdentityTrsLink::GetMTDListing(qvcom::Bstr*) { return Enter("GetMTDListing"); }
HRESULT IdentityTrsLink::GetMTDInfo(qvcom::Bstr*) { return Enter("GetMTDInfo"); }
HRESULT IdentityTrsLink::DrawToGLContext() { return Enter("DrawToGLContext"); }
HRESULT IdentityTrsLink::GetBoundBox(double*, double*, double*, double*, double*, double*) {
  return Enter("GetBoundBox");
}
HRESULT IdentityTrsLink::GetMTDChain(IqvlMTDChain**) { return Enter("GetMTDChain"); }
HRESULT IdentityTrsLink::SetMultiaxisTolerances(double, double, int, int*) { return Enter("SetMultiaxisTolerances"); }
HRESULT IdentityTrsLink::ResetMachineCoordinates(int*) { return Enter("ResetMachineCoordinates"); }

}  // namespace qvtest
