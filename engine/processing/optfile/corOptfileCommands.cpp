// One command of the commands section: the settings and items of its block;
// structures are expanded in place, referenced commands read first.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/processing/commands/corBlockMap.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/corOptfileReader.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/template/corBlockItemNestedCmd.h"

using corOptfileAttributes::Row;

void corOptfileReader::ForgetCommandsAndStructures() {
  IndexedDocument = nullptr;
  StructureElements.clear();
  CommandsById.clear();
  StructureDefinitions.clear();
}

void corOptfileReader::IndexCommandsAndStructures(const qvxml::Node& anyNode) {
  const qvxml::Node root = anyNode.OwnerDocument().AsNode();
  if (root.Identity() == IndexedDocument) return;
  ForgetCommandsAndStructures();
  IndexedDocument = root.Identity();
  // Depth first through the whole document, so each list is in document
  // order; `ancestors` ends with the parent of `node`.
  std::vector<qvxml::Node> ancestors{root};
  qvxml::Node node = root;
  node.MoveToFirstChild();
  while (!ancestors.empty()) {
    if (!node) {
      node = ancestors.back();
      ancestors.pop_back();
      node.MoveToNextSibling();
      continue;
    }
    if (node.Type() != qvxml::NodeType::kElement) {
      node.MoveToNextSibling();
      continue;
    }
    if (ancestors.back().IsElementNamed(kNamespace, "commands")) CommandsById.try_emplace(Attribute(node, u"id"), node);
    if (node.IsElementNamed(kNamespace, "structure")) {
      StructureElements.push_back(node);
      // The first structure of an id that has a definition counts.
      if (const qvxml::Node definition = Child(node, "definition"))
        StructureDefinitions.try_emplace(Attribute(node, u"id"), definition);
    }
    ancestors.push_back(node);
    node.MoveToFirstChild();
  }
}

void corOptfileReader::ReadCommand(const qvxml::Node& command, const utlBstring& id) {
  if (ReadCommandIds.count(id) != 0u) return;
  constexpr int kInactive = 1, kDisallowed = 2;
  const int state = *WordOf(command, Row("command", u"state"));
  const utlBstring advancedFunction = TextOf(command, Row("command", u"advResponse"));
  const utlBstring disallowedMessage = TextOf(command, Row("command", u"disallowedMessage"));
  const utlSmartPtr<corBlockBase> block = Target.Blocks->GetOrCreateBlock(id);
  ReadCommandIds.insert(id);
  // Even an inactive command is the file's own: the machine leaves it silent.
  block->DefinedByOptionFile = true;
  if (state == kInactive) return;

  // A command read for a nested item must not lose the structures that the
  // referring command is expanding.
  std::set<utlBstring> referrerStructures;
  referrerStructures.swap(ExpandingStructures);
  utlBstring referrer = id;
  referrer.swap(ReadingCommand);
  EnterNesting();

  block->Disallowed = state == kDisallowed ? 1 : 0;
  block->SetDisallowedMessage(disallowedMessage);
  block->AdvancedFunction = advancedFunction;
  const qvxml::Node definition = Child(command, "definition");
  if (!definition)
    FailElement(corOptfileMessage::kChildMissing, corOptfileMessage::kChildMissingText, command, u"qvl:definition");
  // A definition without groups is a command that writes nothing (one a
  // script answers, or the machine leaves silent); an item beside the
  // definition would be left out.
  FailItemOutsideBlock(command);
  ReadDefinition(definition, *block);
  if (id == corCode::kFrom && (!block->GetItems().empty() || !advancedFunction.empty()))
    corPositioningPlanner(Target.Shared->Positioning).WayOntoFromDefined();

  LeaveNesting();
  ReadingCommand.swap(referrer);
  ExpandingStructures.swap(referrerStructures);
}

void corOptfileReader::EnterNesting() {
  if (++ReadingDepth > corOptfileMessage::kMaxNesting) FailNestedTooDeep();
}

void corOptfileReader::FailNestedTooDeep() {
  const utlBstring limit = utlBstring::FromInt(corOptfileMessage::kMaxNesting);
  Fail(corOptfileMessage::kNestedTooDeep, corOptfileMessage::kNestedTooDeepText, ReadingCommand.c_str(), limit.c_str());
}

void corOptfileReader::ReadDefinition(const qvxml::Node& definition, corBlockBase& block) {
  // The groups and their items by a walk of the children, in document order
  // as the paths "qvl:block" and "qvl:cmd-item-param | ..." select them.
  // An item of the namespace is told by its qualified name, as the reader
  // always has: one written with another prefix is skipped.
  FailItemOutsideBlock(definition);
  qvxml::Node group = definition;
  for (group.MoveToFirstChild(); group; group.MoveToNextSibling()) {
    if (!group.IsElementNamed(kNamespace, "block")) continue;
    if (WordOf(group, Row("block", u"disabled")) == 1) continue;
    qvxml::Node item = group;
    for (item.MoveToFirstChild(); item; item.MoveToNextSibling()) {
      // Read before any recursion below, which reuses the scratch.
      const std::string_view name = item.NameUtf8(NameScratch);
      if (!name.starts_with("qvl:")) continue;
      const std::string_view kind = name.substr(4);
      if (!item.IsElementNamed(kNamespace, kind)) continue;
      if (kind != "cmd-item-struct") CountItem(item);
      if (kind == "cmd-item-text") {
        ReadTextItem(item, block);
      } else if (kind == "cmd-item-param") {
        ReadParamItem(item, block);
      } else if (kind == "cmd-item-cmd") {
        ReadCommandItem(item, block);
      } else if (kind == "cmd-item-table") {
        ReadTableItem(item, block);
      } else if (kind == "cmd-item-struct") {
        // The structure's items go into this block, in the item's place.
        const utlBstring id = TextOf(item, Row("cmd-item-struct", u"id"));
        if (!ExpandingStructures.insert(id).second) Fail(37, u"Cyclic nested structure");
        EnterNesting();
        IndexCommandsAndStructures(item);
        const auto found = StructureDefinitions.find(id);
        const qvxml::Node structure = found == StructureDefinitions.end() ? qvxml::Node() : found->second;
        // A structure that is not there would leave its words out of the block.
        if (!structure)
          FailElement(corOptfileMessage::kUnknownStructure, corOptfileMessage::kUnknownStructureText, item, id.c_str());
        ReadDefinition(structure, block);
        LeaveNesting();
        ExpandingStructures.erase(id);
      }
    }
  }
}

void corOptfileReader::FailItemOutsideBlock(const qvxml::Node& parent) {
  qvxml::Node child = parent;
  for (child.MoveToFirstChild(); child; child.MoveToNextSibling()) {
    const std::string_view name = child.NameUtf8(NameScratch);
    if (!name.starts_with("qvl:cmd-item-") || !child.IsElementNamed(kNamespace, name.substr(4))) continue;
    FailElement(corOptfileMessage::kItemOutsideBlock, corOptfileMessage::kItemOutsideBlockText, child, u"qvl:block");
  }
}

void corOptfileReader::CountItem(const qvxml::Node& item) {
  if (++ItemsRead <= corOptfileMessage::kMaxItems) return;
  const utlBstring limit = utlBstring::FromInt(static_cast<int>(corOptfileMessage::kMaxItems));
  Fail(corOptfileMessage::kTooManyItems, corOptfileMessage::kTooManyItemsText, limit.c_str(), ReadingCommand.c_str(),
       ElementName(item).c_str(), LineOf(item).c_str());
}

void corOptfileReader::ReadCommandItem(const qvxml::Node& item, corBlockBase& block) {
  const utlBstring code = TextOf(item, Row("cmd-item-cmd", u"id"));
  const bool allowAdvanced = WordOf(item, Row("cmd-item-cmd", u"advanced")) == 1;
  // An item runs the command it names: the file's own, whatever its code.
  CommandsNamedByItems.insert(code);
  if (ReadCommandIds.count(code) == 0u) {
    // The referenced command is read first, so that its block is complete.
    IndexCommandsAndStructures(item);
    const auto found = CommandsById.find(code);
    const qvxml::Node command = found == CommandsById.end() ? qvxml::Node() : found->second;
    // A command the file does not define writes nothing where its words belong.
    if (!command)
      FailElement(corOptfileMessage::kUnknownCommand, corOptfileMessage::kUnknownCommandText, item, code.c_str());
    ReadCommand(command, code);
  }
  corBlockBase* nested = Target.Blocks->Find(code).get();
  // Each block's output runs through those it nests: the chain's length is
  // the depth of the run's recursion. A block still being read is one of a
  // cycle, which the run itself refuses.
  const auto nestedLevels = BlockNesting.find(nested);
  int& levels = BlockNesting.try_emplace(&block, 1).first->second;
  levels = std::max(levels, (nestedLevels == BlockNesting.end() ? 1 : nestedLevels->second) + 1);
  if (levels > corOptfileMessage::kMaxNesting) FailNestedTooDeep();
  block.AddItem(utlSmartPtr<corBlockItemBase>::Make<corBlockItemNestedCmd>(Target.Output, Target.Shared, nested,
                                                                           allowAdvanced ? 1 : 0));
}
