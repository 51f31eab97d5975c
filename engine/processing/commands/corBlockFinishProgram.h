#pragma once
// The end of the program (PE): the standard behaviour of a block.
#include "engine/processing/template/corBlockBase.h"

class corBlockFinishProgram : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;
};
