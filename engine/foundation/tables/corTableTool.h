#pragma once
// "Tool Table": one row per distinct tool of the preload scan. A single row
// is asked for by toolpath number and shows the tool of that toolpath.
#include "engine/foundation/tables/corTableBase.h"

class corTableTool : public corTableBase {
 public:
  using corTableBase::corTableBase;

 protected:
  void SelectRowSource() override;
  // `row` is a toolpath number; a toolpath without a tool shows the first tool.
  utlBstring GetRowText(int row) override;
};
