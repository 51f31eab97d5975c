#pragma once
// Kind 7: the user error EU and the user warning WU. Their text is a message
// of the option file: writing EU in a block stops the run with a "User
// error", writing WU sends a "User warning". The word itself is empty.
#include "engine/foundation/registers/corRegBase.h"

class corRegInfoThrow : public corRegBase {
 public:
  corRegInfoThrow(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  int GetKind() override { return 7; }

  // Reports the text (see GetString) just before the block item formats it.
  void OnOutput() override;
  // EU: files the text as a user error and raises utlReportedError. WU:
  // sends it as a user warning. Either way the result is empty.
  utlBstring GetString(int warn) override;
  // The item reported through OnOutput already: mark output, report nothing again.
  utlBstring GetStringForOutput() override;
  void SetReal(double value, int decimals, int which) override;
  void SetLong(std::int32_t value) override;
  std::int32_t GetLong() override;
};
