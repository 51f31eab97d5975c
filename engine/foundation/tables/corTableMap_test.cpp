/*
 * Checks how the map creates tables and hands layouts along reference chains. Make builds toolpath
 * tables whose layout texts carry the table's own id, so after ResolveConfigReferences LayoutOf
 * can tell from one text whose layout a table holds. The tests work on the fixture's map,
 * registers and formats, and keep only raw pointers to tables that the map owns.
 */
#include "engine/foundation/tables/corTableMap.h"

#include "engine/foundation/tables/corTableTool.h"
#include "engine/foundation/tables/corTableToolPath.h"
#include "engine/foundation/tables/testing/TableFixture.h"

namespace {

class TableMapTest : public qvtest::TableFixture {
 protected:
  // A toolpath table whose layout texts all carry its own id.
  corTableBase* Make(const char16_t* id, const char16_t* reference, bool withColumn = true) {
    // The reference is stored as text only, so a table may name one that is made later, as A names
    // C below.
    const utlBstring tag(id);
    corTableDefinition definition{
        .name = tag, .type = u"ToolPath Table", .heading = u"heading " + tag, .configReference = reference};
    // Only C gets outputHeading 1; the others have 0, so a copied number can be told apart just as
    // the tagged texts can.
    definition.layout = {.outputHeading = tag == u"C" ? 1 : 0,
                         .commentStart = u"(" + tag,
                         .commentEnd = tag + u")",
                         .horizontalSeparator = u"-" + tag,
                         .verticalSeparator = u"|" + tag,
                         .totalString = u"total " + tag};
    corTableBase* table = tables.CreateTable(id, definition, &registers, &formats).get();
    // The column receives the table's own total string at creation, for A "total A", which makes a
    // later change of it visible.
    if (withColumn) table->AddColumn(u"TL", u"length", u"Length", u"", u"", u"", 0, definition.layout.totalString);
    return table;
  }
  // Whose layout a table has now, by the id in its comment start.
  static utlBstring LayoutOf(const corTableBase* table) { return table->GetDefinition().layout.commentStart.substr(1); }
};

TEST_F(TableMapTest, TypeChoosesTheTableAndUnknownTypesMakeNone) {
  corTableDefinition definition{.type = u"Tool Table", .configReference = u"none"};
  EXPECT_NE(dynamic_cast<corTableTool*>(tables.CreateTable(u"T1", definition, &registers, &formats).get()), nullptr);
  definition.type = u"ToolPath Table";
  EXPECT_NE(dynamic_cast<corTableToolPath*>(tables.CreateTable(u"T2", definition, &registers, &formats).get()),
            nullptr);
  // Types compare exactly; an unknown type leaves no entry behind.
  for (const char16_t* type : {u"tool table", u"Operation Table", u""}) {
    // Each unknown type is tried under T3, so one wrongly made entry would show both in the size,
    // still 2 for T1 and T2, and in the lookup of T3.
    definition.type = type;
    EXPECT_TRUE(tables.CreateTable(u"T3", definition, &registers, &formats).IsNull());
  }
  EXPECT_EQ(tables.size(), 2u);
  EXPECT_FALSE(tables.contains(u"T3"));

  // A second table of an id replaces the first.
  definition.type = u"ToolPath Table";
  // T1 held a tool table until now; the map must hold the new pointer afterwards.
  corTableBase* second = tables.CreateTable(u"T1", definition, &registers, &formats).get();
  EXPECT_EQ(tables.at(u"T1").get(), second);
}

TEST_F(TableMapTest, LayoutComesFromTheEndOfTheReferenceChain) {
  // An empty reference is not "none": it is looked up as an id and, not being found, counts as a
  // missing table. In the loop case D only leads into the loop of A and B, yet it keeps its own
  // layout too.
  const struct {
    const char* what;
    std::vector<std::pair<const char16_t*, const char16_t*>> tables;   // id, configReference
    std::vector<std::pair<const char16_t*, const char16_t*>> layouts;  // id, whose layout it has after
  } cases[] = {
      {"chain", {{u"A", u"B"}, {u"B", u"C"}, {u"C", u"none"}}, {{u"A", u"C"}, {u"B", u"C"}, {u"C", u"C"}}},
      {"missing table", {{u"A", u"B"}, {u"B", u"X"}}, {{u"A", u"A"}, {u"B", u"B"}}},
      {"empty reference", {{u"A", u""}}, {{u"A", u"A"}}},
      {"loop", {{u"A", u"B"}, {u"B", u"A"}, {u"D", u"A"}}, {{u"A", u"A"}, {u"B", u"B"}, {u"D", u"D"}}},
      {"itself", {{u"A", u"A"}}, {{u"A", u"A"}}},
      {"case", {{u"A", u"c"}, {u"C", u"none"}}, {{u"A", u"A"}}},
  };
  for (const auto& c : cases) {
    // The cases reuse the ids, so a C left from the chain case must not be there to be found by a
    // later one.
    tables.clear();
    for (const auto& [id, reference] : c.tables) Make(id, reference);
    tables.ResolveConfigReferences();
    for (const auto& [id, layout] : c.layouts)
      EXPECT_EQ(LayoutOf(tables.at(id).get()), layout) << c.what << " " << utlBstring(id).ToUtf8();
  }
}

TEST_F(TableMapTest, OnlyTheLayoutIsTaken) {
  corTableBase* a = Make(u"A", u"C");
  Make(u"C", u"none");
  // A table without columns has no first column to pass the total string to; it must take the
  // layout without gaining one.
  corTableBase* empty = Make(u"E", u"C", false);
  tables.ResolveConfigReferences();

  const corTableDefinition& definition = a->GetDefinition();
  EXPECT_EQ(definition.layout.outputHeading, 1);
  EXPECT_EQ(definition.layout.commentEnd, u"C)");
  EXPECT_EQ(definition.layout.horizontalSeparator, u"-C");
  EXPECT_EQ(definition.layout.verticalSeparator, u"|C");
  EXPECT_EQ(definition.layout.totalString, u"total C");
  // From here on the fields are A's own. The kept configReference matters to the map as well:
  // chains that run through A can still be followed after A has taken its layout.
  EXPECT_EQ(definition.heading, u"heading A");
  EXPECT_EQ(definition.name, u"A");
  EXPECT_EQ(definition.configReference, u"C");
  EXPECT_EQ(empty->GetColumns().size(), 0u);

  // The first column writes the new total string.
  a->EvaluateRows(&shared);
  // The column was made with "total A", so this shows that the copy reaches the column and not
  // just the definition.
  EXPECT_EQ(a->GetColumns().front()->GetTotalText(), u"total C");
}

}  // namespace
