#pragma once
// The tool change (LF, LT): DL takes the tool length, the angular tolerance
// follows the tool's reach, the next multi-axis move is written without
// linearisation, and under the automatic coordinate control the local
// workplane goes off before the tool change.
#include "engine/processing/template/corBlockBase.h"

class corBlockToolChange : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  void OnCommand() override;
  int HasRedirect() override { return 1; }
  // WF in front while the control is on and the local workplane is on.
  utlBstring GetRedirect(const utlBstring& code) override;
  utlBstring BeginOutput() override;
};
