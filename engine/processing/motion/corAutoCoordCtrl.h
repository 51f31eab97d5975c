#pragma once
// The automatic coordinate control: keeps the control model's switches (the
// local workplane MW, RTCP XP, tool-length compensation TC and the machine
// attach point MZ) in step with the machining mode of the current moves (TA)
// and with what the option file asks for each mode. The blocks ask it
// whether a switch must change before a command; it derives the attach
// point, names the output coordinate system in OI, checks the combination
// of switches after each move and moves a point by the tool length.
#include <array>
#include <cstdint>

#include "engine/foundation/registers/corCoordCtrlLink.h"
#include "engine/foundation/registers/corLabelReading.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/messages/corInfoOutput.h"

class corSharedData;

class corAutoCoordCtrl : public corCoordCtrlLink {
 public:
  // Machining modes; 0 derives the mode from the shared state.
  enum Mode : int { kNoMode = 0, kThreeAxis = 1, kThreePlusTwo = 2, kContinuous = 3 };
  // Attach points.
  enum AttachPoint : int { kToolTip = 1, kGaugeFace = 2, kPivot = 3 };
  // Attach actions.
  enum AttachAction : int { kNoAction = 0, kNoChange = 1, kSetToolTip = 2, kSetGaugeFace = 3, kSetPivot = 4 };
  // Switch answers.
  enum SwitchAnswer : int { kSwitchStays = 1, kSwitchOn = 2, kSwitchOff = 3 };
  // Per machining mode, in the order 3-axis, 3+2, continuous multi-axis.
  using PerMode = std::array<int, 3>;

  corAutoCoordCtrl(utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output);
  ~corAutoCoordCtrl() override = default;

  // Off, unconfigured, unlinked; Preset and the four settings below are kept.
  void Reset() override;
  void LinkRegisters(utlSafePointer<corRegBase> ta, utlSafePointer<corRegBase> mw, utlSafePointer<corRegBase> xp,
                     utlSafePointer<corRegBase> tc, utlSafePointer<corRegBase> mz,
                     utlSafePointer<corRegBase> oi) override;
  // The option file's settings; enabled 0 only switches the control off.
  void Configure(int enabled, int preset, const PerMode& local, const PerMode& rtcp, const PerMode& compensation);

  void SetMachiningMode(int code) override;
  // Code 0 asks for the attach point that the mode needs; another code is
  // the attach action itself. Then OI names the output coordinate system.
  void SetAttachPoint(int code) override;
  int LocalWorkplaneSwitch() const;
  int RtcpSwitch() const;
  int LengthCompensationSwitch() const;
  int IsToolAxisTilted() const;
  // After each move: error 54 (raised) or, once per reset, warnings 13 to 15.
  void CheckSwitches();
  // Moves the point by the tool length where compensation is the engine's job.
  void ApplyToolLengthOffset(double* point, const double* toolVector, double length) const override;
  // Tool tip when RTCP or the local workplane is on, else pivot.
  int DefaultAttachPoint() const override;

  int IsEnabled() const { return enabled_; }
  int GetPreset() const { return preset_; }
  int GetMachiningMode() const { return machiningMode_; }
  // Mode 1 to 3; another mode gives 0 and an empty name.
  int GetAttachCode(int mode) const;
  // Whether the mode (1 to 3) asks for the local workplane; 0 for another mode.
  int GetLocalWorkplaneFlag(int mode) const;
  utlBstring GetDisplayName(int mode) const;

  int HeadRotaryAxes = 0;      // rotary axes on the machine's head; set at program start
  int AttachPointSetting = 0;  // the option file's attach point, 1 to 4; 0 until it is read
  int ThreeAxisToolTip = 0;    // the option file's 3-axis tool-tip switch

 private:
  // The index of a mode 1 to 3 in the per-mode arrays, else -1.
  static int ModeIndex(int mode);
  int DerivedMode() const;
  int AttachPointAction() const;
  void ApplyAttachPoint();
  utlBstring BuildDisplayName(int mode, int local, int rtcp, int compensation) const;
  void BuildDisplayName(int mode, int local, int rtcp, int compensation, utlBstring& name) const;
  int SwitchAnswer(const PerMode& flags, const utlSafePointer<corRegBase>& reg, corLabelReading& on) const;
  // The switches asked several times a move: "ON" compared once per change
  // of their text.
  bool LocalOn() const { return mwOn_.Reads(mw_.get()); }
  bool RtcpOn() const { return xpOn_.Reads(xp_.get()); }
  bool CompensationOn() const { return tcOn_.Reads(tc_.get()); }
  // Whether a derivation of the attach point would change nothing, as the
  // last one that changed nothing found.
  bool IsAttachPointSettled() const;
  // SetAttachPoint past its usual case. Kept out of line: the usual case,
  // several times a move, then needs none of its stack.
  [[gnu::noinline]] void DeriveAttachPoint(int code);
  static bool Reads(const utlSafePointer<corRegBase>& reg, std::u16string_view label);
  static void Select(const utlSafePointer<corRegBase>& reg, const utlBstring& text);

  int enabled_ = 0;
  int preset_ = 0;
  PerMode attachCode_{};
  std::array<utlBstring, 3> displayName_;
  PerMode localFlag_{};
  PerMode rtcpFlag_{};
  PerMode compensationFlag_{};
  utlSafePointer<corRegBase> ta_, mw_, mz_, oi_, xp_, tc_;
  mutable corLabelReading mwOn_{u"ON"}, xpOn_{u"ON"}, tcOn_{u"ON"};
  int machiningMode_ = kNoMode;
  utlSafePointer<corInfoOutput> output_;
  utlSafePointer<corSharedData> shared_;
  int warnedLocalAndRtcp_ = 0;
  int warnedHeadCompensation_ = 0;
  int warnedToolTipCompensation_ = 0;
  // The display name of a control that is off, and what it was built from.
  struct NameInputs {
    int mode = 0;
    bool local = false, rtcp = false, compensation = false;
    int attachPointSetting = 0;
    bool operator==(const NameInputs&) const = default;
  };
  utlBstring nameBuffer_;
  NameInputs nameInputs_;
  bool nameBuilt_ = false;

  // Every move derives the attach point several times, and it seldom
  // changes: what a derivation read, kept when it changed nothing. The same
  // inputs again change nothing again.
  struct AttachInputs {
    int mode = 0, derivedMode = 0, attachPointSetting = 0;
    std::uint64_t mz = 0, mw = 0, xp = 0, tc = 0, oi = 0;
    bool operator==(const AttachInputs&) const = default;
  };
  AttachInputs CurrentAttachInputs() const;
  // Whether every register's text can be told unchanged by its serial.
  bool AreSerialsKnown(const AttachInputs& inputs) const;
  // The reads that a derivation makes of the switch registers: those it
  // reads found again whenever the registers, enabled_ or the mode change.
  void CommitSwitchReads() const;
  void FindSwitchReads();
  std::array<corRegBase*, 4> switchReads_{};  // the first null ends them
  AttachInputs unchangedBy_;
  bool unchangedKnown_ = false;
  // The last serial of all registers when the memo was kept: while it is
  // the same, no switch's text can have changed.
  std::uint64_t unchangedSince_ = 0;
};
