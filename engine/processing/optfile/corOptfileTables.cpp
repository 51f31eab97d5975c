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
  using corOptfileAttributes::Row;
  const utlBstring id = TextOf(table, Row("table", u"id"));
  corTableDefinition definition;
  definition.name = TextOf(table, Row("table", u"name"));
  // A table of any other type would be no table at all.
  WordOf(table, Row("table", u"type"));
  definition.type = TextOf(table, Row("table", u"type"));
  definition.viewAsComment = IntegerOf(table, Row("table", u"viewAsComment"));
  definition.heading = TextOf(table, Row("table", u"heading"));
  definition.description = TextOf(table, Row("table", u"description"));
  definition.configReference = TextOf(table, Row("table", u"configReference"));
  definition.layout.outputHeading = IntegerOf(table, Row("table", u"outputHeading"));
  definition.layout.commentStart = TextOf(table, Row("table", u"commentStart"));
  definition.layout.commentEnd = TextOf(table, Row("table", u"commentEnd"));
  definition.layout.horizontalSeparator = TextOf(table, Row("table", u"horizontalSeparator"));
  definition.layout.verticalSeparator = TextOf(table, Row("table", u"verticalSeparator"));
  definition.layout.totalString = TextOf(table, Row("table", u"totalString"));

  const utlSmartPtr<corTableBase> created =
      Target.Tables->CreateTable(id, definition, Target.Registers, Target.Formats);
  if (!created) return;  // a type that no table class has

  const qvxml::Node columns = LastElementChild(table);
  if (!columns) {
    const utlBstring element = u"qvl:table[@id='" + id + u"']/*";
    Fail(corOptfileMessage::kElementMissing, corOptfileMessage::kElementMissingText, element.c_str());
  }

  // The container's first child heads the list; each one after it is a
  // column, whatever its name.
  const qvxml::Node heading = FirstElementChild(columns);
  utlBstring totalLabel = definition.layout.totalString;
  for (qvxml::Node column = heading ? NextElementSibling(heading) : qvxml::Node(); column;
       column = NextElementSibling(column)) {
    // Read by its word, so that a misspelt one is refused; passed as written.
    WordOf(column, Row("column", u"alignment"));
    created->AddColumn(TextOf(column, Row("column", u"parameter")), TextOf(column, Row("column", u"name")),
                       TextOf(column, Row("column", u"caption")), TextOf(column, Row("column", u"alignment")),
                       TextOf(column, Row("column", u"prefix")), TextOf(column, Row("column", u"postfix")),
                       IntegerOf(column, Row("column", u"outputTotal")), totalLabel);
    totalLabel.clear();  // only the first column shows the label
  }
}
