#include "engine/foundation/tables/corTableTool.h"

#include <algorithm>

#include "engine/processing/preload/corPreloadInfoList.h"

void corTableTool::SelectRowSource() {
  if (Shared()) SetRowList(Shared()->ToolList);
}

utlBstring corTableTool::GetRowText(int row) {
  // A toolpath record's first link is its tool.
  int tool = 0;
  if (Shared() && Shared()->ToolpathList) {
    const corPreloadInfo& toolpath = Shared()->ToolpathList->At(row);
    if (toolpath.GetLinkCount() > 0) tool = std::max(0, toolpath.GetLink(0)->GetIndex());
  }
  utlBstring text;
  for (int line = 0; line < RowLineCount(tool); ++line) AppendRowLine(text, tool, line);
  AppendSeparator(text);
  return text;
}
