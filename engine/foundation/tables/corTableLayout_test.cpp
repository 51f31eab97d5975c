// The text of output tables, character by character: separator lines,
// widths, alignment, totals, several lines per row, single rows and block
// numbers.
#include <string>
#include <vector>

#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/tables/testing/TableFixture.h"

namespace {

using qvcom::Variant;
using qvtest::FormatFields;

// One decimal, "0" for zero.
const FormatFields kOneDecimal{.decZero = 1, .intZero = 1, .decSep = 1, .mDecPlaces = 1, .mZeroString = u"0"};
// Whole numbers without a separator.
const FormatFields kWhole{.intZero = 1};

class TableLayoutTest : public qvtest::TableFixture {};

// The width is the caption plus the two comment characters, 9 + 2 = 11 and 8 + 2 = 10. There are
// no rows, so the separator below the captions and the one closing the rows follow each other
// directly.
TEST_F(TableLayoutTest, SeparatorLinesFillTheWidthExactly) {
  const struct {
    const char16_t* caption;
    const char16_t* separator;
    utlBstring text;
    int width, lines;
  } cases[] = {
      // Five copies of "-=" overshoot by one: the run loses its first character.
      {u"Diameters", u"-=", Lines({u"(=-=-=-=-=)", u"(Diameters)", u"(=-=-=-=-=)", u"(=-=-=-=-=)"}), 11, 4},
      {u"Diameter", u"-=", Lines({u"(-=-=-=-=)", u"(Diameter)", u"(-=-=-=-=)", u"(-=-=-=-=)"}), 10, 4},
      {u"Diameter", u"", Lines({u"(Diameter)"}), 10, 1},
  };
  Plain(u"TD", corRegBase::kReal);
  for (const auto& c : cases) {
    corTableBase& table = Table({.commentStart = u"(", .commentEnd = u")", .horizontalSeparator = c.separator});
    table.AddColumn(u"TD", u"d", c.caption, u"", u"", u"", 0, u"");
    EXPECT_EQ(Text(table), c.text) << utlBstring(c.caption).ToUtf8();
    // Width and line count are valid here because Text has evaluated the table.
    EXPECT_EQ(table.GetWidth(), c.width);
    EXPECT_EQ(table.GetLineCount(), c.lines);
  }
}

// The caption of five characters sets the column width, which leaves three blanks to place around
// a value of two.
TEST_F(TableLayoutTest, CellsAreAlignedToTheColumnWidth) {
  const struct {
    const char16_t* alignment;
    const char16_t* cell;
  } cases[] = {
      {u"left", u"ab   "},  {u"center", u"  ab "},  // three blanks: two in front, one behind
      {u"right", u"   ab"}, {u"Left", u"   ab"},    // not "left": right-aligned
      {u"", u"   ab"},
  };
  Plain(u"VE", corRegBase::kString);
  AddToolpath({{u"VE", Variant(u" ab ")}});  // trimmed before aligning
  for (const auto& c : cases) {
    corTableBase& table = Table({.commentStart = u"(", .commentEnd = u")"});
    table.AddColumn(u"VE", u"name", u"abcde", c.alignment, u"", u"", 0, u"");
    // The pointer taken from the joined string stays valid until the whole expression ends, so
    // Lines may read it.
    EXPECT_EQ(Text(table), Lines({u"(abcde)", (u"(" + std::u16string(c.cell) + u")").c_str()}))
        << utlBstring(c.alignment).ToUtf8();
  }
}

// The total is the sum of the rounded values that the reader sees. 1.04 and 2.04 are printed as
// 1.0 and 2.0, so the total is 3.0, where the sum of the full values, 3.08, would print as 3.1. In
// the scaled case 10 and 20 give 30; scaling the total again would give 300.
TEST_F(TableLayoutTest, TotalsAddTheValuesAsTheyArePrinted) {
  const struct {
    const char* what;
    FormatFields format;
    int type;
    Variant first, second;
    const char16_t* printed[2];
    const char16_t* total;
  } cases[] = {
      // Printed with one decimal each, 1.04 and 2.04 add up to 3, not 3.08.
      {"one decimal", kOneDecimal, corRegBase::kReal, Variant(1.04), Variant(2.04), {u"1.0", u"2.0"}, u"3.0"},
      // The format scales what it prints; the total is scaled once only.
      {"scaled",
       {.intZero = 1, .mScale = 10.0},
       corRegBase::kReal,
       Variant(1.04),
       Variant(2.04),
       {u"10", u"20"},
       u"30"},
      {"integers", kWhole, corRegBase::kInt, Variant(2), Variant(3), {u"2", u"3"}, u"5"},
      // Values arrive as texts when the model has no data types.
      {"texts", kOneDecimal, corRegBase::kReal, Variant(u"1.25"), Variant(u"0.5"), {u"1.3", u"0.5"}, u"1.8"},
  };
  for (const auto& c : cases) {
    // The toolpaths belong to the fixture and would pile up from case to case, adding rows and
    // changing the totals.
    toolpaths.Clear();
    Plain(u"VE", corRegBase::kString);
    Plain(u"TL", c.type, c.format);
    AddToolpath({{u"VE", Variant(u"a")}, {u"TL", c.first}});
    AddToolpath({{u"VE", Variant(u"bb")}, {u"TL", c.second}});
    corTableBase& table = Table({.commentStart = u"(", .commentEnd = u")", .verticalSeparator = u" | "});
    // The first column outputs no total: its total cell holds the totalString alone.
    table.AddColumn(u"VE", u"name", u"Name", u"", u"", u"", 0, u"Total");
    table.AddColumn(u"TL", u"length", u"Len", u"left", u"L=", u"", 1, u"");
    // The values are as wide as "L=" plus the number and the caption has 3 characters, so the
    // caption needs 2 + length - 3 blanks: two for "1.0", none for "2". This holds because both
    // values and the total of a case have the same length.
    const std::u16string pad(std::u16string(c.printed[0]).size() - 1, u' ');
    EXPECT_EQ(Text(table), Lines({(u"( Name | Len" + pad + u")").c_str(),
                                  (u"(    a | L=" + std::u16string(c.printed[0]) + u")").c_str(),
                                  (u"(   bb | L=" + std::u16string(c.printed[1]) + u")").c_str(),
                                  (u"(Total | L=" + std::u16string(c.total) + u")").c_str()}))
        << c.what;
    EXPECT_TRUE(table.GetAnyTotal());
  }
}

// The total of no values is zero and is still printed with prefix and postfix. "<0>" is
// right-aligned below the 6 characters of the caption, and the totals line and its separator bring
// the count from 4 to 6.
TEST_F(TableLayoutTest, ATableWithoutRowsStillShowsItsTotals) {
  Plain(u"TL", corRegBase::kReal);
  corTableBase& table = Table({.horizontalSeparator = u"-"});
  table.AddColumn(u"TL", u"length", u"Length", u"", u"<", u">", 1, u"");
  EXPECT_EQ(Text(table), Lines({u"------", u"Length", u"------", u"------", u"   <0>", u"------"}));
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_EQ(table.GetLineCount(), 6);
}

// The heading is longer than the table and does not widen it: the separators keep the width 5 + 2
// = 7 given by "rough" and the comment characters.
TEST_F(TableLayoutTest, HeadingLine) {
  Plain(u"VE", corRegBase::kString);
  AddToolpath({{u"VE", Variant(u"rough")}});
  corTableBase& table =
      Table({.outputHeading = 1, .commentStart = u"(", .commentEnd = u")", .horizontalSeparator = u"*"},
            u"ToolPath Table", u"TOOLPATHS");
  table.AddColumn(u"VE", u"name", u"Name", u"left", u"", u"", 0, u"");
  EXPECT_EQ(Text(table), Lines({u"(TOOLPATHS)", u"(*****)", u"(Name )", u"(*****)", u"(rough)", u"(*****)"}));
  EXPECT_EQ(table.GetLineCount(), 6);
}

// Neither the heading nor the separators appear, although both are set. The row is still counted,
// since counting comes before the check for columns.
TEST_F(TableLayoutTest, ATableWithoutColumnsHasNoText) {
  AddToolpath({{u"VE", Variant(u"rough")}});
  corTableBase& table = Table({.outputHeading = 1, .horizontalSeparator = u"-"});
  EXPECT_EQ(Text(table), u"");
  EXPECT_EQ(table.GetRowCount(), 1);
}

// Tool A serves toolpaths 0 and 2, tool B toolpath 1; toolpath 3 has no tool.
class ToolRowsTest : public TableLayoutTest {
 protected:
  // The links are made from the toolpath to its tool. The tool table finds the toolpaths of a tool
  // through them, and the toolpath table the tools of a toolpath.
  ToolRowsTest() {
    Plain(u"TS", corRegBase::kString);
    Plain(u"VE", corRegBase::kString);
    a = AddTool({{u"TS", Variant(u"A")}});
    b = AddTool({{u"TS", Variant(u"B")}});
    AddToolpath({{u"VE", Variant(u"p0")}})->Link(*a);
    AddToolpath({{u"VE", Variant(u"p1")}})->Link(*b);
    AddToolpath({{u"VE", Variant(u"p2")}})->Link(*a);
    p3 = AddToolpath({{u"VE", Variant(u"p3")}});
  }
  // Returns the table it was given, so that creating it and adding its columns fit in one
  // expression.
  corTableBase& Columns(corTableBase& table) {
    table.AddColumn(u"TS", u"tool", u"Tool", u"", u"", u"", 0, u"");
    table.AddColumn(u"VE", u"path", u"Path", u"", u"", u"", 0, u"");
    return table;
  }
  utlSafePointer<corPreloadInfo> a, b, p3;
  corTableLayout layout{
      .commentStart = u"|", .commentEnd = u"|", .horizontalSeparator = u"=", .verticalSeparator = u"|"};
};

// The path cell of tool A holds two values and its tool cell one. The row takes the larger number
// of lines, and the tool cell is blank on the second. Four fixed lines, two for A and one for B
// make 7.
TEST_F(ToolRowsTest, AToolWithTwoToolpathsTakesTwoLines) {
  corTableBase& table = Columns(Table(layout, u"Tool Table"));
  EXPECT_EQ(Text(table), Lines({u"|=========|", u"|Tool|Path|", u"|=========|", u"|   A|  p0|", u"|    |  p2|",
                                u"|   B|  p1|", u"|=========|"}));
  EXPECT_EQ(table.GetLineCount(), 7);
}

// The tool row is chosen by the index of a toolpath, and all lines of that tool are shown, also
// those of its other toolpaths.
TEST_F(ToolRowsTest, ASingleToolRowIsFoundByToolpath) {
  corTableBase& table = Columns(Table(layout, u"Tool Table"));
  const struct {
    int toolpath;
    std::vector<const char16_t*> rows;
  } cases[] = {
      {0, {u"|   A|  p0|", u"|    |  p2|"}},
      {1, {u"|   B|  p1|"}},
      {3, {u"|   A|  p0|", u"|    |  p2|"}},  // no tool: the first
      {9, {u"|   A|  p0|", u"|    |  p2|"}},  // no such toolpath: the first
  };
  for (const auto& c : cases) {
    std::vector<const char16_t*> lines{u"|=========|", u"|Tool|Path|", u"|=========|"};
    lines.insert(lines.end(), c.rows.begin(), c.rows.end());
    lines.push_back(u"|=========|");
    // A line break goes in front of each line, so the expected text starts with one and ends
    // without, as GetText returns it.
    utlBstring expected;
    for (const char16_t* line : lines) expected += utlBstring(u"\r\n") + line;
    EXPECT_EQ(Text(table, c.toolpath), expected) << c.toolpath;
  }
}

TEST_F(ToolRowsTest, AToolpathRowShowsTheFirstValueOnly) {
  // Toolpath 3 linked with both tools: its tool cell holds two values.
  p3->Link(*b);
  // Linked after B, so A is the second value of the cell. The order of linking decides which of
  // the two a single row shows.
  p3->Link(*a);
  corTableBase& table = Columns(Table({.commentStart = u"|", .commentEnd = u"|", .verticalSeparator = u"|"}));
  EXPECT_EQ(Text(table),
            Lines({u"|Tool|Path|", u"|   A|  p0|", u"|   B|  p1|", u"|   A|  p2|", u"|   B|  p3|", u"|   A|    |"}));
  // The whole table gives toolpath 3 two lines, but the single row stops after B.
  EXPECT_EQ(Text(table, 3), Lines({u"|Tool|Path|", u"|   B|  p3|"}));
}

// Five toolpaths under a block-number register whose start and step are set by each test.
class BlockNumberTest : public TableLayoutTest {
 protected:
  BlockNumberTest() {
    n.SetFormat(AddFormat(kWhole), u"N", u"", 0, 0);
    Plain(u"TL", corRegBase::kReal, kOneDecimal);
    for (double length : {1.0, 2.0, 3.0, 4.0, 5.0}) AddToolpath({{u"TL", Variant(length)}});
  }
  // 12 lines: heading, 3 separators and 5 rows, a totals line with its separator.
  corTableBase& TwelveLines() {
    corTableBase& table = Table({.outputHeading = 1, .horizontalSeparator = u"-"}, u"ToolPath Table", u"LIST");
    table.AddColumn(u"TL", u"length", u"Length", u"", u"", u"", 1, u"");
    return table;
  }
  // The first `length` characters of every line.
  static std::vector<std::u16string> Prefixes(const utlBstring& text, std::size_t length) {
    // The text begins with a line break, so searching for breaks finds the first line too, and no
    // empty entry follows the last line. A line shorter than the length is taken whole.
    std::vector<std::u16string> prefixes;
    for (std::size_t at = text.find(u"\r\n"); at != utlBstring::npos; at = text.find(u"\r\n", at + 2))
      prefixes.push_back(text.substr(at + 2, length));
    return prefixes;
  }

  // Initialised after the fixture base, which holds the registers, and before the constructor body
  // that sets its format.
  corRegFrameNum& n = registers.Add<corRegFrameNum>(u"N");
};

// The width text is the first of the longest numbers after the start: 105 when starting at 100,
// and 10 when starting at 5, where N5 then gets one blank.
TEST_F(BlockNumberTest, EveryLineCarriesTheNextNumberPaddedToTheWidest) {
  const struct {
    double start, step;
    const char16_t* widthText;
    std::vector<std::u16string> prefixes;
  } cases[] = {
      // The first of the longest numbers gives the width.
      {100,
       5,
       u"N105",
       {u"N100", u"N105", u"N110", u"N115", u"N120", u"N125", u"N130", u"N135", u"N140", u"N145", u"N150", u"N155"}},
      // A shorter number is padded behind: the lines stay in line.
      {5, 5, u"N10", {u"N5 ", u"N10", u"N15", u"N20", u"N25", u"N30", u"N35", u"N40", u"N45", u"N50", u"N55", u"N60"}},
  };
  for (const auto& c : cases) {
    n.SetNumbering(1, c.start, 0, 0, c.step);
    corTableBase& table = TwelveLines();
    table.SetBlockNumbers(1);
    // Has to follow SetNumbering, because the evaluation reads the current number and the step to
    // find the widest text.
    table.EvaluateRows(&shared);
    EXPECT_EQ(table.GetLineCount(), 12);
    EXPECT_EQ(table.GetBlockNumberWidthText(), c.widthText);
    // Read once and kept, since a second call would continue with higher numbers.
    const utlBstring text = table.GetText(-1);
    EXPECT_EQ(Prefixes(text, c.prefixes.front().size()), c.prefixes) << text.ToUtf8();
    // Twelve lines move the number from 100 to 160, and from 5 to 65.
    EXPECT_EQ(*n.GetRawRealRef(0), c.start + 12 * c.step);  // one number per line
  }
}

// Either switch alone is enough to suppress the numbers: the flag of the table or the output
// setting of N. The lines then carry no padding either, and N stays at 10.
TEST_F(BlockNumberTest, NoNumbersWhenSwitchedOffOrNotOutput) {
  const utlBstring plain = Lines({u"LIST", u"------", u"Length", u"------", u"   1.0", u"   2.0", u"   3.0", u"   4.0",
                                  u"   5.0", u"------", u"  15.0", u"------"});
  const struct { int flag, output; } cases[] = {{0, 1}, {1, 0}};
  for (const auto& c : cases) {
    n.SetNumbering(c.output, 10, 0, 0, 10);
    corTableBase& table = TwelveLines();
    table.SetBlockNumbers(c.flag);
    EXPECT_EQ(Text(table), plain);
    EXPECT_EQ(*n.GetRawRealRef(0), 10.0);
  }
}

}  // namespace
