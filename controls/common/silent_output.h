#pragma once
// The reporting object of a control that never shows an error: the
// member's result carries it (the tree controls silence the error hook).
#include "engine/foundation/util/utlInfoOutput.h"

namespace qvctl {

class SilentOutput final : public utlInfoOutput {
 public:
  void fire_on_error(std::int32_t, const utlBstring&) override {}
};

}  // namespace qvctl
