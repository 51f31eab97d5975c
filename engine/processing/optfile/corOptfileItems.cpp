// The items of a command's definition: texts, parameters (and the block
// number), tables, and the links of texts and parameters.
#include <algorithm>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/corOptfileReader.h"
#include "engine/processing/template/corBlockBase.h"
#include "engine/processing/template/corBlockItemBlockNum.h"
#include "engine/processing/template/corBlockItemTable.h"
#include "engine/processing/template/corBlockItemText.h"

using corOptfileAttributes::Row;

// Reads an integer attribute and replaces a negative result with the caller's default. A 0 is a
// real setting and passes through, so "off" can be told from "not given".
std::int32_t corOptfileReader::ItemFlag(const qvxml::Node& item, const corOptfileAttribute& row,
                                        std::int32_t otherwise) {
  // Not there, empty or -1: the flag keeps its default.
  const std::int32_t value = IntegerOf(item, row);
  return value < 0 ? otherwise : value;
}

// Reads the dependency straight from IntegerOf, not through ItemFlag, so a negative value reaches
// the flags as it is. A missing text element ends the read before anything is added to the block.
void corOptfileReader::ReadTextItem(const qvxml::Node& item, corBlockBase& block) {
  const qvxml::Node text = Child(item, "text");
  if (!text) FailElement(corOptfileMessage::kChildMissing, corOptfileMessage::kChildMissingText, item, u"qvl:text");
  const corBlockItemFlags flags(IntegerOf(item, Row("cmd-item-text", u"dependency")), -1, 0, 0);
  corBlockItemLinksCollection links;
  if (const qvxml::Node itemLinks = Child(item, "item-links")) ReadItemLinks(itemLinks, links);
  block.AddItem(
      utlSmartPtr<corBlockItemBase>::Make<corBlockItemText>(Target.Output, Target.Shared, links, flags, Text(text)));
}

// Needs DefinedParameters and the formats, so ReadParameters must have run before. The access
// level is lowered with std::min: no later item can raise it again.
void corOptfileReader::ReadParamItem(const qvxml::Node& item, corBlockBase& block) {
  const utlBstring id = TextOf(item, Row("cmd-item-param", u"id"));
  // Those two are known only from the whole program model.
  if (id == u"SG" || id == u"PN") AccessLevel = std::min(AccessLevel, kSimplified);

  const corBlockItemFlags flags(ItemFlag(item, Row("cmd-item-param", u"dependency"), -1),
                                ItemFlag(item, Row("cmd-item-param", u"outputToTape"), -1),
                                ItemFlag(item, Row("cmd-item-param", u"outputNext"), 0),
                                ItemFlag(item, Row("cmd-item-param", u"global"), 0));
  const bool isBlockNumber = id == u"N";
  const std::int32_t longBlock = ItemFlag(item, Row("cmd-item-param", u"longBlock"), 0);

  // Without an item-value child this stays at type 0 with neither text nor register.
  corBlockItemNewVal newValue(Target.Output, 0, {}, {});
  if (const qvxml::Node value = Child(item, "item-value")) {
    newValue.Type = IntegerOf(value, Row("item-value", u"type"));
    // Types 1 and 3 keep the element's text as the value itself. Types 2 and 4 take the same text
    // as a register id, which KnownRegister must find. Another type sets neither.
    if (newValue.Type == 1 || newValue.Type == 3) newValue.Value = Text(value);
    else if (newValue.Type == 2 || newValue.Type == 4)
      newValue.SourceRegister = KnownRegister(value, Text(value));
  }

  corBlockItemLinksCollection links;
  if (const qvxml::Node itemLinks = Child(item, "item-links")) ReadItemLinks(itemLinks, links);

  // The register is fetched before the check because the check asks for its kind: a kInfoThrow
  // register may go without a format, since it writes no word.
  const utlSafePointer<corRegBase> reg = Target.Registers->GetOrCreateRegister(id, corRegisterMap::kPlain);
  // Without a format of the file the word would have no address letter. A
  // user error or warning writes no word: it stops the run or warns.
  if ((DefinedParameters.count(id) == 0u) && reg->GetKind() != corRegisterMap::kInfoThrow)
    FailElement(corOptfileMessage::kParameterWithoutFormat, corOptfileMessage::kParameterWithoutFormatText, item,
                id.c_str());
  // The format is found through the index that the parameters section stored in the register with
  // SetFormat.
  corWordFormat* format = &Target.Formats->GetFormat(reg->GetFormatIndex());
  // Only the id N becomes a block number item, and only that item receives longBlock. Other ids
  // become plain parameter items.
  if (isBlockNumber) {
    block.AddItem(utlSmartPtr<corBlockItemBase>::Make<corBlockItemBlockNum>(
        Target.Output, Target.Shared, links, flags, reg, format, newValue, isBlockNumber ? longBlock : 0));
  } else {
    block.AddItem(utlSmartPtr<corBlockItemBase>::Make<corBlockItemParam>(Target.Output, Target.Shared, links, flags,
                                                                         reg, format, newValue));
  }
}

// The table must already be in Target.Tables, since the item takes the table itself and not its
// id. An entry that holds a null table is refused like an unknown id.
void corOptfileReader::ReadTableItem(const qvxml::Node& item, corBlockBase& block) {
  const utlBstring id = TextOf(item, Row("cmd-item-table", u"id"));
  const std::int32_t outputBlockNumber = IntegerOf(item, Row("cmd-item-table", u"outputBlockNumber"));
  const std::int32_t tableItemType = IntegerOf(item, Row("cmd-item-table", u"tableItemType"));
  const auto table = Target.Tables->find(id);
  if (table == Target.Tables->end() || !table->second)
    Fail(corOptfileMessage::kUnknownTable, corOptfileMessage::kUnknownTableText, id.c_str());
  block.AddItem(utlSmartPtr<corBlockItemBase>::Make<corBlockItemTable>(Target.Output, Target.Shared, table->second,
                                                                       tableItemType, outputBlockNumber));
  // A table's rows come from the preload scan of the whole program model.
  AccessLevel = std::min(AccessLevel, kSimplified);
}

// Accepts an id that the parameters section defined or that the register map already holds, such
// as a built-in one. The element is passed in only for the report, so that a failure points at the
// link or value and not at the whole item.
utlSafePointer<corRegBase> corOptfileReader::KnownRegister(const qvxml::Node& element, const utlBstring& id) {
  // A register made here would never change: the link or value would be dead.
  if ((DefinedParameters.count(id) == 0u) && !Target.Registers->FindRegister(id))
    FailElement(corOptfileMessage::kUnknownRegister, corOptfileMessage::kUnknownRegisterText, element, id.c_str());
  return Target.Registers->GetOrCreateRegister(id, corRegisterMap::kPlain);
}

// Fills the caller's collection with one sign and register pair for each item-link, in document
// order. Clearing it first means that it holds the links of this element alone.
void corOptfileReader::ReadItemLinks(const qvxml::Node& itemLinks, corBlockItemLinksCollection& links) {
  links.LinkList.clear();
  // The walk moves the node it is called on, so it runs on a copy and leaves the caller's element
  // in place.
  qvxml::Node link = itemLinks;
  for (link.MoveToFirstChild(); link; link.MoveToNextSibling()) {
    if (!link.IsElementNamed(kNamespace, "item-link")) continue;
    const std::int32_t sign = IntegerOf(link, Row("item-link", u"sign"));
    links.LinkList.emplace_back(sign, KnownRegister(link, TextOf(link, Row("item-link", u"id"))));
  }
}
