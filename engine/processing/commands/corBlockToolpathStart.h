#pragma once
// The toolpath start (TP): names the toolpath in every later message,
// advances the toolpath index, looks up the next tool that differs from the
// current one, puts the transformer at the from point after the program
// start, and takes over the active workplane.
#include "engine/processing/template/corBlockBase.h"

class corBlockToolpathStart : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  void OnCommand() override;

 private:
  // PN := the tool of the first later toolpath with another tool, or of the
  // last toolpath.
  void LookUpNextTool();
  // The first toolpath after the program start: the machine starts at the
  // from point (XF YF ZF, IF JF KF).
  void StartAtFromPoint();
};
