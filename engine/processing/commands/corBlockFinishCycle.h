#pragma once
// The end of a drilling cycle (EY): closes the local workplane that a
// multi-axis cycle opened and switches multi-axis output back on; after
// its line no cycle is active (SJ "NONE").
#include "engine/processing/template/corBlockBase.h"

class corBlockFinishCycle : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  int HasRedirect() override { return 1; }
  // "WF_OW_MN_" before the own code when a cycle's workplane is open.
  utlBstring GetRedirect(const utlBstring& code) override;
  void AfterEvaluate() override;
};
