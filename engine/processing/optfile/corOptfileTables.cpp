// One table of the tables section and its columns.
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/corOptfileReader.h"

namespace {

// Columns and their container are elements: the blanks and comments of a
// file written with indentation are not columns.
qvxml::Node LastElementChild(const qvxml::Node& parent) {
  for (qvxml::Node child = parent.LastChild(); child; child = child.PreviousSibling())
    if (child.Type() == qvxml::NodeType::kElement) return child;
  return {};
}

qvxml::Node NextElementSibling(const qvxml::Node& node) {
  for (qvxml::Node sibling = node.NextSibling(); sibling; sibling = sibling.NextSibling())
    if (sibling.Type() == qvxml::NodeType::kElement) return sibling;
  return {};
}

qvxml::Node FirstElementChild(const qvxml::Node& parent) {
  for (qvxml::Node child = parent.FirstChild(); child; child = child.NextSibling())
    if (child.Type() == qvxml::NodeType::kElement) return child;
  return {};
}

}  // namespace

void corOptfileReader::ReadTable(const qvxml::Node& table) {
  const utlBstring id = Attribute(table, u"id");
  corTableDefinition definition;
  definition.name = Attribute(table, u"name");
  definition.type = Attribute(table, u"type");
  definition.viewAsComment = IntegerAttribute(table, u"viewAsComment");
  definition.heading = Attribute(table, u"heading");
  definition.description = Attribute(table, u"description");
  definition.configReference = Attribute(table, u"configReference");
  definition.layout.outputHeading = IntegerAttribute(table, u"outputHeading");
  definition.layout.commentStart = Attribute(table, u"commentStart");
  definition.layout.commentEnd = Attribute(table, u"commentEnd");
  definition.layout.horizontalSeparator = Attribute(table, u"horizontalSeparator");
  definition.layout.verticalSeparator = Attribute(table, u"verticalSeparator");
  definition.layout.totalString = Attribute(table, u"totalString");

  const utlSmartPtr<corTableBase> created = Target.Tables->CreateTable(id, definition, Target.Registers, Target.Formats);
  if (!created) return;  // a type that no table class has

  const qvxml::Node columns = LastElementChild(table);
  if (!columns) {
    const utlBstring element = u"qvl:table[@id='" + id + u"']/*";
    Fail(corOptfileMessage::kElementMissing, corOptfileMessage::kElementMissingText, element.c_str());
  }

  // The container's first child heads the list; each one after it is a column.
  const qvxml::Node heading = FirstElementChild(columns);
  utlBstring totalLabel = definition.layout.totalString;
  for (qvxml::Node column = heading ? NextElementSibling(heading) : qvxml::Node(); column;
       column = NextElementSibling(column)) {
    created->AddColumn(Attribute(column, u"parameter"), Attribute(column, u"name"), Attribute(column, u"caption"),
                       Attribute(column, u"alignment"), Attribute(column, u"prefix"), Attribute(column, u"postfix"),
                       IntegerAttribute(column, u"outputTotal"), totalLabel);
    totalLabel.clear();  // only the first column shows the label
  }
}
