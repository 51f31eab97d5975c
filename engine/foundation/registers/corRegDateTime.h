#pragma once
// Kinds 9 and 10: the date CD and the time CT. They read the clock at every
// read: as text through the shared state's date or time pattern, as a
// number as an automation date (days since 30 December 1899).
#include "engine/foundation/registers/corRegBase.h"

class corRegClock : public corRegBase {
 public:
  corRegClock(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);

  // The current local time formatted; it is kept as the value.
  utlBstring GetString(int warn) override;
  // The current local time as an automation date.
  double GetReal(int which) override;
  double* GetRawRealRef(int which) override;
  std::int32_t GetLong() override { return 0; }
  void SetLong(std::int32_t) override {}

 protected:
  // The strftime pattern of the kind.
  virtual const utlBstring& Pattern(const corSharedData& shared) const = 0;

 private:
  // Reads the clock into the time record.
  void ReadClock();

  double clockDate_ = 0.0;  // automation date of the last clock reading
  bool clockValid_ = false;
};

class corRegDate : public corRegClock {
 public:
  using corRegClock::corRegClock;
  int GetKind() override { return 9; }

 protected:
  const utlBstring& Pattern(const corSharedData& shared) const override;
};

class corRegTime : public corRegClock {
 public:
  using corRegClock::corRegClock;
  int GetKind() override { return 10; }

 protected:
  const utlBstring& Pattern(const corSharedData& shared) const override;
};
