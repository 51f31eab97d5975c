#pragma once
// The block of a command without logic of its own: its text comes from its
// items alone. Also the block map's answer for codes it does not hold.
#include "engine/processing/template/corBlockBase.h"

class corBlockUnknown : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;
};
