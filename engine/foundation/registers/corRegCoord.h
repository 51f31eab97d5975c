#pragma once
// Kind 1: a coordinate or vector component. It keeps two value sets: the
// coordinate as the toolpath gives it (set 0) and the same coordinate in the
// current local workplane (set 1); the point transforms compute one from the
// other. "which" chooses the set in the typed operations.
#include "engine/foundation/registers/corRegBase.h"

// Final: the point groups call it directly, several times a move.
class corRegCoord final : public corRegBase {
 public:
  // What was assigned last, for the point transforms.
  enum AssignmentMarker : int { kNoneAssigned = -1, kConsistent = 0, kLocalLast = 1, kGlobalLast = 2 };

  corRegCoord(const utlBstring& id, int pointGroup, utlSafePointer<corSharedData> shared,
              utlSafePointer<utlInfoOutput> output);
  int GetKind() override { return 1; }

  void SetString(const utlBstring& text) override;
  void SetReal(double value, int decimals, int which) override {
    // SetMarker spelled out: an assignment that completes the other set's
    // makes the register consistent and marks nothing.
    const int other = which == 0 ? kLocalLast : kGlobalLast;
    if (marker_ == other) {
      marker_ = kConsistent;
    } else {
      marker_ = which == 0 ? kGlobalLast : kLocalLast;
      MarkGroup();
    }
    if (valueType_ != qvcom::VT_R8) FailAssign(u"not real", u"real");
    AdvanceInitState();
    // The sets spelled out: this runs several times for every move.
    if (which == 0) {
      if (value == rawValue_) return;
      rawValue_ = value;
      realValue_ = Round(value, decimals);
      upToDate_ = static_cast<int>(realValue_ == realPrev_);
    } else {
      if (value == raw2_) return;
      raw2_ = value;
      value2_ = Round(value, decimals);
      upToDate2_ = static_cast<int>(value2_ == prev2_);
    }
  }
  void SetLong(std::int32_t value) override;
  utlBstring GetString(int warn) override;
  std::int32_t GetLong() override;
  double GetReal(int which) override;
  double GetRealForOutput(int which) override;
  int SetUpdated(int flag, int which) override;
  int IsUpdated(int which) override;
  // set 1 chooses the first set, any other the second; `difference` (the
  // base's "which") subtracts the last output.
  double GetRealEx(int set, int mode, int difference, int previous, int rounded) override;
  // set 1 the first set, 2 the second, any other nothing.
  int SetRealEx(double value, int decimals, int set, int previous, int unused1, int unused2, int unused3) override;
  double* GetRawRealRef(int which) override { return which == 0 ? &rawValue_ : &raw2_; }

  int GetPointGroup() const { return pointGroup_; }
  // The bit of the point group in the shared state's marked groups.
  static std::uint32_t GroupBit(int pointGroup) {
    return pointGroup >= 0 && pointGroup < 32 ? 1u << pointGroup : 1u << 31;
  }

  // What was assigned last. A marker of 1 or 2 also marks the point group
  // in the shared state, so that the point conversions visit only marked
  // groups instead of asking every group every time.
  int GetMarker() const { return marker_; }
  void SetMarker(int marker) {
    marker_ = marker;
    if (marker == kLocalLast || marker == kGlobalLast) MarkGroup();
  }

  // The point groups' copies, for a register of real type (else SetReal,
  // which fails): what SetReal(the raw value of set `from`, GetDecimals(),
  // the other set) does, then the marker kConsistent.
  void CopyRawToOtherSet(int from) {
    if (from == 0) {
      if (marker_ != kGlobalLast) MarkGroup();  // SetReal's passing kLocalLast
      AdvanceInitState();
      if (!(rawValue_ == raw2_)) {
        raw2_ = rawValue_;
        value2_ = Round(raw2_, decimals_);
        upToDate2_ = static_cast<int>(value2_ == prev2_);
      }
    } else {
      if (marker_ != kLocalLast) MarkGroup();  // SetReal's passing kGlobalLast
      AdvanceInitState();
      if (!(raw2_ == rawValue_)) {
        rawValue_ = raw2_;
        realValue_ = Round(rawValue_, decimals_);
        upToDate_ = static_cast<int>(realValue_ == realPrev_);
      }
    }
    marker_ = kConsistent;
  }
  // SetReal(its own raw global value, GetDecimals(), 0) while no value set
  // was assigned locally last, then the marker kGlobalLast: only a NaN,
  // which equals nothing, is taken again.
  void ReassignRawGlobal() {
    SetMarker(kGlobalLast);
    AdvanceInitState();
    if (rawValue_ == rawValue_) return;
    realValue_ = Round(rawValue_, decimals_);
    upToDate_ = static_cast<int>(realValue_ == realPrev_);
  }

  int OutputMark = 0;  // set by the block items that output the coordinate

 private:
  void MarkGroup() { *markedGroups_ |= groupBit_; }
  // One value set, as references into the register's fields.
  struct ValueSet {
    double& value;
    double& prev;
    double& raw;
    double& rawPrev;
    int& upToDate;
  };
  ValueSet Set(int index);
  // The typed read of one set: warning, commit, then the value or its step.
  double ReadSet(int index, bool subtractLast);

  int pointGroup_;
  std::uint32_t groupBit_;  // GroupBit(pointGroup_)
  // The shared state's marked point groups; without shared state the
  // register's own, which nothing reads.
  std::uint32_t* markedGroups_;
  std::uint32_t unsharedMarks_ = 0;
  int marker_ = kNoneAssigned;
  double value2_ = 0.0;
  double prev2_ = 0.0;
  double raw2_ = 0.0;
  double rawPrev2_ = 0.0;
  int upToDate2_ = 0;
};
