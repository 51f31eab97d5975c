/*
 * Keeps the attach point register and its display name in step with the machining mode and the
 * switches for local workplane, RTCP and length compensation. With a configuration enabled, the
 * attach point and name come from tables per mode; otherwise they follow from what the switches
 * read at the moment. LinkRegisters has to follow a Reset, and SetMachiningMode a Configure,
 * before the tables take effect. SetAttachPoint passes over the work while its inputs stand
 * unchanged, and DeriveAttachPoint does it in full and records those inputs. The switch answers
 * are returned to the caller, which does the switching.
 */
#include "engine/processing/motion/corAutoCoordCtrl.h"

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

constexpr char16_t kUndefined[] = u"Undefined";
constexpr char16_t kToolTipName[] = u"Tool Tip";
constexpr char16_t kNameSeparator[] = u" / ";

}  // namespace

corAutoCoordCtrl::corAutoCoordCtrl(utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output)
    : output_(output), shared_(shared) {
  Reset();
}

// Drops the register links as well as the state, so nothing is selected until LinkRegisters is
// called again. The shared state and the output are kept. The warnings given once may appear again
// after this.
void corAutoCoordCtrl::Reset() {
  enabled_ = 0;
  attachCode_ = {};
  ta_ = mw_ = mz_ = oi_ = xp_ = tc_ = nullptr;
  displayName_.fill(kUndefined);
  localFlag_ = rtcpFlag_ = compensationFlag_ = {};
  machiningMode_ = kNoMode;
  warnedLocalAndRtcp_ = warnedHeadCompensation_ = warnedToolTipCompensation_ = 0;
  nameBuilt_ = false;
  unchangedKnown_ = false;
  FindSwitchReads();
}

void corAutoCoordCtrl::LinkRegisters(utlSafePointer<corRegBase> ta, utlSafePointer<corRegBase> mw,
                                     utlSafePointer<corRegBase> xp, utlSafePointer<corRegBase> tc,
                                     utlSafePointer<corRegBase> mz, utlSafePointer<corRegBase> oi) {
  ta_ = ta;
  mw_ = mw;
  xp_ = xp;
  tc_ = tc;
  mz_ = mz;
  oi_ = oi;
  // The recorded inputs hold the registers' serials but not which registers they came from, so new
  // links make them worthless.
  unchangedKnown_ = false;
  FindSwitchReads();
}

void corAutoCoordCtrl::Configure(int enabled, int preset, const PerMode& local, const PerMode& rtcp,
                                 const PerMode& compensation) {
  // With no mode set, an enabled configuration gives kNoAction for the attach point until
  // SetMachiningMode names one.
  machiningMode_ = kNoMode;
  // Neither the enabled flag nor the tables are among the recorded inputs, so a comparison would
  // miss this change.
  unchangedKnown_ = false;
  if (enabled == 0) {
    enabled_ = 0;
    FindSwitchReads();
    return;
  }
  enabled_ = 1;
  preset_ = preset;
  localFlag_ = local;
  rtcpFlag_ = rtcp;
  compensationFlag_ = compensation;
  // Index i stands for mode i + 1, the reverse of ModeIndex. With local {0, 1, 0} and rtcp {0, 0,
  // 1} the attach codes become pivot, tool tip, tool tip, and the last two names end in "Local
  // Workplane" and "Model Workplane". The names are fixed here, with the AttachPointSetting of
  // this moment.
  for (int i = 0; i < 3; ++i) {
    displayName_[i] = BuildDisplayName(i + 1, local[i], rtcp[i], compensation[i]);
    attachCode_[i] = (rtcp[i] != 0) || (local[i] != 0) ? kToolTip : kPivot;
  }
  FindSwitchReads();
  // Given their own text again, the switches tell the shared state that the model changed.
  for (const auto* reg : {&mw_, &xp_, &tc_, &mz_, &oi_})
    if (*reg) (*reg)->SetString((*reg)->GetString(0));
}

// --- Registers

bool corAutoCoordCtrl::Reads(const utlSafePointer<corRegBase>& reg, std::u16string_view label) {
  // A register that is not linked reads as no label at all; Select passes over it in the same way.
  return reg && reg->ReadsText(label);
}

void corAutoCoordCtrl::Select(const utlSafePointer<corRegBase>& reg, const utlBstring& text) {
  if (reg) reg->SetString(text);
}

// --- Modes

int corAutoCoordCtrl::ModeIndex(int mode) { return mode >= kThreeAxis && mode <= kContinuous ? mode - 1 : -1; }

int corAutoCoordCtrl::GetAttachCode(int mode) const {
  const int index = ModeIndex(mode);
  return index < 0 ? 0 : attachCode_[index];
}

int corAutoCoordCtrl::GetLocalWorkplaneFlag(int mode) const {
  const int index = ModeIndex(mode);
  return index < 0 ? 0 : localFlag_[index];
}

utlBstring corAutoCoordCtrl::GetDisplayName(int mode) const {
  const int index = ModeIndex(mode);
  return index < 0 ? utlBstring() : displayName_[index];
}

// Without shared state, or where multiaxis is not used, the mode is three axis. Where it is used,
// MultiaxisOn decides between continuous and 3+2.
int corAutoCoordCtrl::DerivedMode() const {
  if (!shared_ || !shared_->MultiaxisUsed) return kThreeAxis;
  return shared_->MultiaxisOn ? kContinuous : kThreePlusTwo;
}

// kNoMode asks for the mode to be derived. A code outside the three modes is stored but selects no
// text, and ModeIndex then gives -1 for it. The recorded inputs need no reset, since the mode is
// one of them.
void corAutoCoordCtrl::SetMachiningMode(int code) {
  machiningMode_ = code == kNoMode ? DerivedMode() : code;
  FindSwitchReads();
  switch (machiningMode_) {
    case kContinuous: Select(ta_, u"5AXIS"); break;
    case kThreePlusTwo: Select(ta_, u"3+2"); break;
    case kThreeAxis: Select(ta_, u"3AXIS"); break;
    default: break;
  }
}

int corAutoCoordCtrl::IsToolAxisTilted() const {
  if (machiningMode_ == kContinuous) return 1;
  if (machiningMode_ == kThreePlusTwo) return LocalOn() ? 0 : 1;
  return 0;
}

// --- Attach point

int corAutoCoordCtrl::DefaultAttachPoint() const { return RtcpOn() || LocalOn() ? kToolTip : kPivot; }

// Compares the wanted attach point with what MZ reads, so a register already right gives
// kNoChange. For example, a 3+2 mode with its local flag set wants the tool tip: MZ reading PIVOT
// gives kSetToolTip, MZ reading TOOL_TIP gives kNoChange.
int corAutoCoordCtrl::AttachPointAction() const {
  int code;
  if (enabled_ != 0) {
    const int index = ModeIndex(machiningMode_);
    if (index < 0) return kNoAction;
    code = attachCode_[index];
  } else {
    code = DefaultAttachPoint();
  }
  switch (code) {
    case kToolTip: return Reads(mz_, u"TOOL_TIP") ? kNoChange : kSetToolTip;
    case kGaugeFace: return Reads(mz_, u"GAUGE_FACE") ? kNoChange : kSetGaugeFace;
    case kPivot: return Reads(mz_, u"PIVOT") ? kNoChange : kSetPivot;
    default: return kNoAction;
  }
}

bool corAutoCoordCtrl::IsAttachPointSettled() const {
  // OI's first assignment counts: that one must not be passed over.
  return unchangedKnown_ && (!oi_ || oi_->GetInitState() != corRegBase::kDefined);
}

// Code 0 derives the attach point; another code is taken as the action itself. The mode, the
// setting and the multiaxis state are compared one by one because the text serial does not cover
// them.
void corAutoCoordCtrl::SetAttachPoint(int code) {
  // The usual case first: no register's text has changed since.
  if (code == 0 && unchangedSince_ == corRegBase::LastTextSerial() && IsAttachPointSettled() &&
      machiningMode_ == unchangedBy_.mode && AttachPointSetting == unchangedBy_.attachPointSetting &&
      DerivedMode() == unchangedBy_.derivedMode) {
    CommitSwitchReads();
    return;
  }
  DeriveAttachPoint(code);
}

void corAutoCoordCtrl::DeriveAttachPoint(int code) {
  AttachInputs before;
  if (code == 0) {
    const bool settled = IsAttachPointSettled();
    before = CurrentAttachInputs();
    if (settled && before == unchangedBy_) {
      // Some other register's text moved the common serial. Bringing the mark forward lets the
      // next call take the short way in SetAttachPoint again.
      unchangedSince_ = corRegBase::LastTextSerial();
      CommitSwitchReads();
      return;
    }
  }
  switch (code == 0 ? AttachPointAction() : code) {
    case kSetToolTip: Select(mz_, u"TOOL_TIP"); break;
    case kSetGaugeFace: Select(mz_, u"GAUGE_FACE"); break;
    case kSetPivot: Select(mz_, u"PIVOT"); break;
    default: break;
  }
  ApplyAttachPoint();
  // Kept only when MZ and OI kept their text: the same inputs then change
  // nothing again.
  unchangedKnown_ = code == 0 && before == CurrentAttachInputs() && AreSerialsKnown(before);
  if (unchangedKnown_) {
    unchangedBy_ = before;
    unchangedSince_ = corRegBase::LastTextSerial();
  }
}

namespace {

std::uint64_t SerialOf(const utlSafePointer<corRegBase>& reg) { return reg ? reg->TextSerial() : 0; }

}  // namespace

corAutoCoordCtrl::AttachInputs corAutoCoordCtrl::CurrentAttachInputs() const {
  return {machiningMode_, DerivedMode(), AttachPointSetting, SerialOf(mz_),
          SerialOf(mw_),  SerialOf(xp_), SerialOf(tc_),      SerialOf(oi_)};
}

// Serial 0 from a linked register cannot tell one text from another, so such inputs are not kept
// for comparison.
bool corAutoCoordCtrl::AreSerialsKnown(const AttachInputs& inputs) const {
  // A missing register reads as nothing and has serial 0 too.
  return ((inputs.mz != 0u) || !mz_) && ((inputs.mw != 0u) || !mw_) && ((inputs.xp != 0u) || !xp_) &&
         ((inputs.tc != 0u) || !tc_) && ((inputs.oi != 0u) || !oi_);
}

// Holds plain pointers, so it must run again whenever the links, the enabled flag or the machining
// mode change. Entries are packed from the front and the rest stay null, which is where
// CommitSwitchReads stops.
void corAutoCoordCtrl::FindSwitchReads() {
  switchReads_ = {};
  std::size_t count = 0;
  const auto add = [&](const utlSafePointer<corRegBase>& reg) {
    if (reg) switchReads_[count++] = reg.get();
  };
  if (enabled_ != 0) {
    // Only the attach point of a known mode is read.
    if (ModeIndex(machiningMode_) >= 0) add(mz_);
    return;
  }
  for (const auto* reg : {&mz_, &mw_, &xp_, &tc_}) add(*reg);
}

void corAutoCoordCtrl::CommitSwitchReads() const {
  for (corRegBase* reg : switchReads_) {
    if (!reg) return;
    reg->CommitPendingOutput();
  }
}

void corAutoCoordCtrl::ApplyAttachPoint() {
  if (enabled_ != 0) {
    const int index = ModeIndex(machiningMode_);
    // An unknown mode takes the three-axis name.
    Select(oi_, displayName_[index == 1 || index == 2 ? index : 0]);
  } else {
    // Every move derives the attach point; the name is built again only when
    // something it is made of has changed.
    const NameInputs inputs{DerivedMode(), LocalOn(), RtcpOn(), CompensationOn(), AttachPointSetting};
    if (!nameBuilt_ || !(inputs == nameInputs_)) {
      BuildDisplayName(inputs.mode, static_cast<int>(inputs.local), static_cast<int>(inputs.rtcp),
                       static_cast<int>(inputs.compensation), nameBuffer_);
      nameInputs_ = inputs;
      nameBuilt_ = true;
    }
    Select(oi_, nameBuffer_);
  }
}

utlBstring corAutoCoordCtrl::BuildDisplayName(int mode, int local, int rtcp, int compensation) const {
  utlBstring name;
  BuildDisplayName(mode, local, rtcp, compensation, name);
  return name;
}

void corAutoCoordCtrl::BuildDisplayName(int mode, int local, int rtcp, int compensation, utlBstring& name) const {
  name.clear();
  // RTCP wins over the local workplane in the name when both are on, and the mode then plays no
  // part.
  if ((rtcp != 0) || (local != 0)) {
    name += kToolTipName;
    name += kNameSeparator;
    name += rtcp != 0 ? u"Model Workplane" : u"Local Workplane";
    return;
  }
  // Compensation counts in three-axis mode alone. With the setting at kPivot and no compensation,
  // three axis gives "Gauge Face / Machine Workplane" and the other modes "Pivot / Machine
  // Workplane".
  if (mode == kThreeAxis) name += AttachPointSetting == kToolTip || (compensation != 0) ? kToolTipName : u"Gauge Face";
  else
    name += AttachPointSetting == kPivot ? u"Pivot" : kUndefined;
  name += kNameSeparator;
  name += u"Machine Workplane";
}

// --- Switches

int corAutoCoordCtrl::SwitchAnswer(const PerMode& flags, const utlSafePointer<corRegBase>& reg,
                                   corLabelReading& onReading) const {
  // An unknown mode counts as a flag of 0, so a switch that is on is answered with kSwitchOff.
  const int index = ModeIndex(machiningMode_);
  const bool on = onReading.Reads(reg.get());
  if (index >= 0 && (flags[index] != 0)) return on ? kSwitchStays : kSwitchOn;
  return on ? kSwitchOff : kSwitchStays;
}

// Each switch passes its own reading along with its register; the pairs must not be mixed.
int corAutoCoordCtrl::LocalWorkplaneSwitch() const { return SwitchAnswer(localFlag_, mw_, mwOn_); }

int corAutoCoordCtrl::RtcpSwitch() const { return SwitchAnswer(rtcpFlag_, xp_, xpOn_); }

int corAutoCoordCtrl::LengthCompensationSwitch() const { return SwitchAnswer(compensationFlag_, tc_, tcOn_); }

void corAutoCoordCtrl::CheckSwitches() {
  const bool compensation = CompensationOn();
  const bool rtcp = RtcpOn();
  const bool local = LocalOn();
  // This ends the run even without an output to report to, hence its place before the check for
  // one.
  if (local && DerivedMode() == kContinuous) {
    if (output_) output_->Error(0, 54, u"Transformation to local workplane can't be used during continuous 5-Axis");
    throw utlReportedError();
  }
  if (!output_) return;
  if (rtcp && local && (warnedLocalAndRtcp_ == 0)) {
    output_->Message(utlInfoOutput::kWarningKind, 13,
                     u"Local Workplane and RTCP are both switched ON. This is not normally allowed");
    warnedLocalAndRtcp_ = 1;
  }
  if (AttachPointSetting == kToolTip && compensation && (warnedToolTipCompensation_ == 0)) {
    output_->Message(utlInfoOutput::kWarningKind, 15,
                     u"%pr(%1)% is 'ON' when 'Tool Tip' Machine Attach Point is set. Tool length is already "
                     u"compensated by selection of such attach point, so, Quorvel will ignore 'ON' state of "
                     u"%pr(%1)% parameter.",
                     u"TC");
    warnedToolTipCompensation_ = 1;
  }
  if (HeadRotaryAxes > 0 && compensation && !local && (warnedHeadCompensation_ == 0)) {
    output_->Message(utlInfoOutput::kWarningKind, 14,
                     u"Tool Length Compensation cannot be used for machines with rotary axes on a head for "
                     u"continuous multiaxis moves. It will be ignored.");
    warnedHeadCompensation_ = 1;
  }
}

// Shifts the point in place, and not at all where the attach point or RTCP already accounts for
// the length. With length 100 and tool vector (0, 0.6, 0.8), the origin moves to (0, -60, -80) on
// a local workplane and to (0, 0, -100) otherwise. The vector is not normalised here, so it must
// have unit length for the shift to equal the length.
void corAutoCoordCtrl::ApplyToolLengthOffset(double* point, const double* toolVector, double length) const {
  if (!CompensationOn() || AttachPointSetting == kToolTip || RtcpOn()) return;
  if (LocalOn()) {
    for (int i = 0; i < 3; ++i) point[i] -= length * toolVector[i];
  } else {
    point[2] -= length;
  }
}
