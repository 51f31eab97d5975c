#pragma once
// The start of a spline (SB): spline motion when the option file enables
// splines and the tool axis is not tilted, linear motion otherwise.
#include "engine/processing/template/corBlockBase.h"

class corBlockSplineStart : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  void BeforeEvaluate() override;
};

// Whether splines are written: enabled by SM and the tool axis not tilted
// (which warns).
bool corSplinesAvailable(corRegisterMap& registers, corInfoOutput& output);
