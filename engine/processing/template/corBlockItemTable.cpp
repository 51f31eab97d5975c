#include "engine/processing/template/corBlockItemTable.h"

#include "engine/processing/template/XmlEscape.h"

utlBstring& corBlockItemTable::GetOutput() {
  Text.clear();
  if (!Table) return Text;
  Table->EvaluateRows(SharedData);
  Table->SetBlockNumbers(OutputBlockNumber);
  if (TableItemType == 0) {
    Text = Table->GetText(-1);
  } else {
    // Before the first toolpath start the first toolpath's row is meant.
    if (SharedData->ToolpathIndex == -1) SharedData->ToolpathIndex = 0;
    Text = Table->GetText(SharedData->ToolpathIndex);
  }
  if (IsDebugMode()) XmlEscape(Text);
  return Text;
}
