#pragma once
// Kind 2: the block number N. Every read for output gives the current number
// and prepares the next one, so a block number is always written.
#include "engine/foundation/registers/corRegBase.h"

class corRegFrameNum : public corRegBase {
 public:
  corRegFrameNum(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  int GetKind() override { return 2; }

  // The option file's block-number settings; with output off the numbers
  // are neither checked nor written.
  void SetNumbering(int output, double start, double end, int endUsed, double step);
  double GetStep() const { return step_; }
  // After a block was written: its last output and raw last output become
  // the current number.
  void MarkNumberUsed() { realPrev_ = rawPrev_ = realValue_; }

  void SetString(const utlBstring& text) override;
  void SetDecimals(int decimals) override;
  void SetLong(std::int32_t value) override;
  utlBstring GetString(int warn) override;
  std::int32_t GetLong() override;
  double GetReal(int which) override;
  double* GetRawRealRef(int which) override;

 private:
  double start_ = 0.0;
  double end_ = 0.0;
  double step_ = 0.0;
  double startAsGiven_ = 0.0;  // re-rounded when the decimals change
  int endUsed_ = 1;
};
