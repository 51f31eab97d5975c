#include "engine/foundation/tables/corTableToolPath.h"

void corTableToolPath::SelectRowSource() {
  if (Shared()) SetRowList(Shared()->ToolpathList);
}

utlBstring corTableToolPath::GetRowText(int row) {
  utlBstring text;
  AppendRowLine(text, row, 0);
  AppendSeparator(text);
  return text;
}
