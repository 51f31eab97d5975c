/*
 * Collects the nested block's text in the item's own buffer, which stays empty without a block.
 */
#include "engine/processing/template/corBlockItemNestedCmd.h"

#include "engine/processing/template/corBlockBase.h"

void corBlockItemNestedCmd::Reset() {
  corBlockItemBase::Reset();
  Block = nullptr;
  AllowAdvanced = 0;
}

utlBstring& corBlockItemNestedCmd::GetOutput() {
  Text.clear();
  if (Block) Block->Execute(AllowAdvanced, Text);
  return Text;
}
