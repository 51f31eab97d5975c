/*
 * Turns each item of a block into one UTF-8 word, in the block's order, so that comparing two
 * vectors checks kind, content and sequence at once. The item's class, found by dynamic_cast,
 * picks the prefix, and the first cast that succeeds decides.
 */
#pragma once
// Test helper: the items of a block as short words ("text:G0", "param:X",
// "number:N", "nested:LM", "table:Tool list"), for whole-block comparisons.
#include <string>
#include <vector>

#include "compat/text/unicode.h"
#include "engine/processing/template/corBlockBase.h"
#include "engine/processing/template/corBlockItemNestedCmd.h"
#include "engine/processing/template/corBlockItemParam.h"
#include "engine/processing/template/corBlockItemTable.h"
#include "engine/processing/template/corBlockItemText.h"

namespace qvtest {

inline std::vector<std::string> BlockItemsText(const corBlockBase& block) {
  std::vector<std::string> words;
  for (const auto& item : block.GetItems()) {
    std::u16string word;
    if (auto* text = dynamic_cast<corBlockItemText*>(item.get())) {
      word = u"text:" + text->GetText();
    } else if (auto* param = dynamic_cast<corBlockItemParam*>(item.get())) {
      // Block numbers are parameter items too, so the class cannot tell them apart; the item's
      // kind does.
      const bool isNumber =
          item->GetKind() == corBlockItemBase::kBlockNum || item->GetKind() == corBlockItemBase::kLongBlockNum;
      word = (isNumber ? u"number:" : u"param:") + param->GetRegister()->GetId();
    } else if (auto* nested = dynamic_cast<corBlockItemNestedCmd*>(item.get())) {
      word = u"nested:" + nested->GetBlock()->Id;
    } else if (auto* table = dynamic_cast<corBlockItemTable*>(item.get())) {
      word = u"table:" + table->GetTable()->GetDefinition().name;
    } else {
      // An item of another class, or a null one, still gets a word, so the result has as many
      // entries as the block has items.
      word = u"?";
    }
    words.push_back(qvtext::Utf16ToUtf8(word));
  }
  return words;
}

}  // namespace qvtest
