#pragma once
// "ToolPath Table": one row per toolpath of the preload scan. A single row
// shows the first value of each cell only.
#include "engine/foundation/tables/corTableBase.h"

class corTableToolPath : public corTableBase {
 public:
  using corTableBase::corTableBase;

 protected:
  void SelectRowSource() override;
  utlBstring GetRowText(int row) override;
};
