#pragma once
// Kind 5: a feed rate (F, RS, RP, RC). Assignments are clamped to the option
// file's limits: the minimum, and the maximum of rapid or of cutting moves
// as the motion mode says. A maximum of 0 means no limit.
#include "engine/foundation/registers/corRegBase.h"

class corRegRate : public corRegBase {
 public:
  corRegRate(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  int GetKind() override { return 5; }

  // Error 56 when the minimum is above either maximum. The current feed is
  // raised to the minimum when it is below it.
  void SetLimits(double minimum, double maximumRapid, double maximumCutting);
  double Clamp(double value) const;

  // Without limits: error 26. The requested value is kept, the clamped one
  // assigned. The value counts as a programmed feed.
  void SetReal(double value, int decimals, int which) override;

  // Rapid motion: F takes the rapid feed (0 places, clamped by the rapid
  // state F had) and becomes rapid. The cutting feed programmed before it is
  // kept for the return to cutting.
  void EnterRapid(double rapidFeed);
  // Back to cutting: unless a feed was programmed since the rapid, F takes
  // back the cutting feed from before it, clamped for cutting with F's own
  // places.
  void LeaveRapid();
  // Whether a cutting feed has been programmed (SetLimits alone gives F its
  // minimum, which no one asked for).
  int Programmed() const { return programmed_; }
  // Rounds the requested value again to the new places, within the limits.
  void SetDecimals(int decimals) override;
  void SetString(const utlBstring& text) override;
  void SetLong(std::int32_t value) override;
  utlBstring GetString(int warn) override;
  std::int32_t GetLong() override;

  double GetRequested() const { return requested_; }
  double GetMinimum() const { return minimum_; }
  double GetMaximumRapid() const { return maximumRapid_; }
  double GetMaximumCutting() const { return maximumCutting_; }
  int LimitsDefined() const { return limitsDefined_; }

  int Rapid = 0;  // which maximum applies; kept by the motion-mode block

 private:
  double minimum_ = 0.0;
  double maximumRapid_ = 0.0;
  double maximumCutting_ = 0.0;
  double requested_ = 0.0;
  int limitsDefined_ = 0;
  int programmed_ = 0;
  int rapidFeedInForce_ = 0;  // requested_ is the rapid feed of EnterRapid
  double cuttingFeed_ = 0.0;  // the requested feed before the rapid
  int cuttingProgrammed_ = 0;
};
