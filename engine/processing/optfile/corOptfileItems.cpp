// The items of a command's definition: texts, parameters (and the block
// number), tables, and the links of texts and parameters.
#include <algorithm>
#include <optional>

#include "compat/text/numbers.h"
#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/processing/blocks/corBlockBase.h"
#include "engine/processing/blocks/corBlockItemBlockNum.h"
#include "engine/processing/blocks/corBlockItemTable.h"
#include "engine/processing/blocks/corBlockItemText.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/corOptfileReader.h"

namespace {

// The number that an item flag's attribute gives; none when the attribute
// is empty, holds no number, or a negative one: the flag keeps its default.
std::optional<std::int32_t> FlagValue(const qvxml::Node& item, std::u16string_view name) {
  const utlBstring text = corOptfileReader::Attribute(item, name);
  std::size_t used = 0;
  qvtext::ParseIntPrefix(text, &used);
  const std::int32_t value = corOptfileReader::ToInteger(text);
  if (used == 0 || value < 0) return std::nullopt;
  return value;
}

std::int32_t FlagOr(const qvxml::Node& item, std::u16string_view name, std::int32_t otherwise) {
  return FlagValue(item, name).value_or(otherwise);
}

}  // namespace

void corOptfileReader::ReadTextItem(const qvxml::Node& item, corBlockBase& block) {
  const qvxml::Node text = Child(item, "text");
  if (!text) FailUnreported();
  const corBlockItemFlags flags(IntegerAttribute(item, u"dependency"), -1, 0, 0);
  corBlockItemLinksCollection links;
  if (const qvxml::Node itemLinks = Child(item, "item-links")) ReadItemLinks(itemLinks, links);
  block.AddItem(
      utlSmartPtr<corBlockItemBase>::Make<corBlockItemText>(Target.Output, Target.Shared, links, flags, Text(text)));
}

void corOptfileReader::ReadParamItem(const qvxml::Node& item, corBlockBase& block) {
  const utlBstring id = Attribute(item, u"id");
  // Those two are known only from the whole program model.
  if (id == u"SG" || id == u"PN") AccessLevel = std::min(AccessLevel, kSimplified);

  const corBlockItemFlags flags(FlagOr(item, u"dependency", -1), FlagOr(item, u"outputToTape", -1),
                                FlagOr(item, u"outputNext", 0), FlagOr(item, u"global", 0));
  const bool isBlockNumber = id == u"N";
  const std::int32_t longBlock = isBlockNumber ? FlagOr(item, u"longBlock", 0) : 0;

  corBlockItemNewVal newValue(Target.Output, 0, {}, {});
  if (const qvxml::Node value = Child(item, "item-value")) {
    newValue.Type = IntegerAttribute(value, u"type");
    if (newValue.Type == 1 || newValue.Type == 3)
      newValue.Value = Text(value);
    else if (newValue.Type == 2 || newValue.Type == 4)
      newValue.SourceRegister = Target.Registers->GetRegister(Text(value));
  }

  corBlockItemLinksCollection links;
  if (const qvxml::Node itemLinks = Child(item, "item-links")) ReadItemLinks(itemLinks, links);

  const utlSafePointer<corRegBase> reg = Target.Registers->GetOrCreateRegister(id, corRegisterMap::kPlain);
  corWordFormat* format = &Target.Formats->GetFormat(reg->GetFormatIndex());
  if (isBlockNumber) {
    block.AddItem(utlSmartPtr<corBlockItemBase>::Make<corBlockItemBlockNum>(Target.Output, Target.Shared, links, flags,
                                                                           reg, format, newValue, longBlock));
  } else {
    block.AddItem(utlSmartPtr<corBlockItemBase>::Make<corBlockItemParam>(Target.Output, Target.Shared, links, flags,
                                                                        reg, format, newValue));
  }
}

void corOptfileReader::ReadTableItem(const qvxml::Node& item, corBlockBase& block) {
  const utlBstring id = Attribute(item, u"id");
  const std::int32_t outputBlockNumber = IntegerAttribute(item, u"outputBlockNumber");
  const std::int32_t tableItemType = IntegerAttribute(item, u"tableItemType");
  const auto table = Target.Tables->find(id);
  if (table == Target.Tables->end() || !table->second)
    Fail(corOptfileMessage::kUnknownTable, corOptfileMessage::kUnknownTableText, id.c_str());
  block.AddItem(utlSmartPtr<corBlockItemBase>::Make<corBlockItemTable>(Target.Output, Target.Shared, table->second,
                                                                      tableItemType, outputBlockNumber));
  // A table's rows come from the preload scan of the whole program model.
  AccessLevel = std::min(AccessLevel, kSimplified);
}

void corOptfileReader::ReadItemLinks(const qvxml::Node& itemLinks, corBlockItemLinksCollection& links) {
  links.LinkList.clear();
  qvxml::Node link = itemLinks;
  for (link.MoveToFirstChild(); link; link.MoveToNextSibling()) {
    if (!link.IsElementNamed(kNamespace, "item-link")) continue;
    const std::int32_t sign = IntegerAttribute(link, u"sign") == 1 ? 1 : 0;
    links.LinkList.emplace_back(sign,
                                Target.Registers->GetOrCreateRegister(Attribute(link, u"id"), corRegisterMap::kPlain));
  }
}
