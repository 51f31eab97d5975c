/*
 * Takes its rows from the tool list, while a single row goes from a toolpath number over that
 * record's link to the tool, whose lines are written with a closing separator.
 */
#include "engine/foundation/tables/corTableTool.h"

#include <algorithm>

#include "engine/foundation/tables/corTableRows.h"

void corTableTool::SelectRowSource() {
  if (Shared()) SetRowList(Shared()->ToolList);
}

utlBstring corTableTool::GetRowText(int row) {
  // A toolpath record's first link is its tool.
  int tool = 0;
  const corTableRowOperations* rows = corTableRows();
  // No link gives -1, which max turns into tool 0.
  if (Shared() && Shared()->ToolpathList && (rows != nullptr))
    tool = std::max(0, rows->firstLinkIndex(*Shared()->ToolpathList, row));
  utlBstring text;
  for (int line = 0; line < RowLineCount(tool); ++line) AppendRowLine(text, tool, line);
  AppendSeparator(text);
  return text;
}
