#pragma once
// The from-position (FR): the machine starts from the from-point XF YF ZF
// with the tool axis IF JF KF. Where an earlier move of the program has put
// the machine elsewhere, the block's text is the way there, as the option
// file writes it; before the first move, and after a tool change (whose
// first move comes from the changer), the machine needs no way and the block
// writes nothing.
#include "engine/processing/template/corBlockBase.h"

class corBlockFrom : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  // Resets the transformer to the from-point (or, for a 3+2 workplane's
  // turn, to corPositioningState::TurnPose).
  void OnCommand() override;
  // No text where the machine needs no way to the from-point.
  utlBstring BeginOutput() override;
  // The tool axis takes the from-point's, in both value sets.
  void BeforeEvaluate() override;

 private:
  void TakeFromAxis();

  std::int32_t WayPending = 0;  // the block writes the way onto the from-point
};
