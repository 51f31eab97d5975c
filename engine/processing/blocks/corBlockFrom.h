#pragma once
// The from-position (FR): the machine starts from the from-point XF YF ZF
// with the tool axis IF JF KF.
#include "engine/processing/blocks/corBlockBase.h"

class corBlockFrom : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  // Resets the transformer to the from-point.
  void OnCommand() override;
  // The tool axis takes the from-point's, in both value sets.
  void BeforeEvaluate() override;
};
