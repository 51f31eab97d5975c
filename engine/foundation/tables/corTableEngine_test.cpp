// A tool table as the engine uses it: built-in registers of the engine's
// register map, rows from the preload scan of a program model, block numbers.
#include <gtest/gtest.h>

#include "compat/xml/document.h"
#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/processing/preload/corPreloadScan.h"

namespace {

using qvtest::FormatFields;

// One tool table over a scanned program with three toolpaths and two tools. Tests only have to
// evaluate it and read its text.
class TableEngineTest : public ::testing::Test {
 protected:
  TableEngineTest() {
    shared.Reset();
    // Formats come first, because SetFormat needs the index that Add returns.
    Add(qvtest::kDefaultFormat, 1);
    map.GetRegister(u"TD")->SetFormat(Add({.trailZeros = 1, .intZero = 1, .decSep = 1, .mDecPlaces = 2}), u"", u"", 0,
                                      2);
    map.GetRegister(u"N")->SetFormat(Add({.intZero = 1}), u"N", u"", 0, 0);
    // Numbering starts at 10 in steps of 10. The cast to a reference throws if the N of the map
    // were of another type.
    dynamic_cast<corRegFrameNum&>(*map.GetRegister(u"N")).SetNumbering(1, 10, 0, 0, 10);

    qvxml::Document model;
    EXPECT_TRUE(
        model.LoadXml(u"<PROGRAM xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"><PS/>"
                      u"<TP><TN dt:dt=\"i4\">1</TN></TP><LF><TS>T1</TS><TD dt:dt=\"r8\">10</TD></LF>"
                      u"<TP><TN dt:dt=\"i4\">2</TN></TP><LT><TS>T2</TS><TD dt:dt=\"r8\">6.35</TD></LT>"
                      u"<TP><TN dt:dt=\"i4\">3</TN></TP><LT><TS>T1</TS><TD dt:dt=\"r8\">10</TD></LT><PE/></PROGRAM>"));
    // T1 is used by the first and third toolpath but yields one tool row, so the table has two
    // rows and its diameters add up to 16.35, not 26.35.
    scan.ScanModel(&model, shared);

    corTableDefinition definition{.type = u"Tool Table", .heading = u"TOOLS", .configReference = u"none"};
    definition.layout = {.outputHeading = 1,
                         .commentStart = u"(",
                         .commentEnd = u")",
                         .horizontalSeparator = u"-",
                         .verticalSeparator = u" ",
                         .totalString = u"Sum"};
    table = tables.CreateTable(u"tools", definition, &map, &formats).get();
    // The total string is passed to the column itself, since AddColumn does not read the one in
    // the layout.
    table->AddColumn(u"TS", u"tool", u"Tool", u"left", u"", u"", 0, u"Sum");
    // With its prefix the widest value, D10.00, takes 6 characters, which sets the width of this
    // column.
    table->AddColumn(u"TD", u"diameter", u"Dia", u"", u"D", u"", 1, u"");
  }
  int Add(const FormatFields& f, int isDefault = 0) {
    return formats.AddFormat(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.iZeroString, f.iDecPlaces, isDefault,
                             f.mScale, f.iScale);
  }

  // The order of these members matters: the maps and the scan are given addresses or references of
  // members declared above them, and destruction runs in reverse.
  corSharedData shared;
  qvtest::RecordingOutput output;
  corRegisterMap map{&shared, &output};
  corWordFormatMap formats{&map, &shared, &output};
  corPreloadInfoList tools, toolpaths;
  corPreloadScan scan{tools, toolpaths};
  corTableMap tables;
  corTableBase* table = nullptr;
};

TEST_F(TableEngineTest, ToolsOfTheModelWithBlockNumbers) {
  table->EvaluateRows(&shared);
  // The flag may be set after the evaluation, because the width of the block numbers is prepared
  // whether or not they are on.
  table->SetBlockNumbers(1);
  EXPECT_EQ(table->GetText(-1),
            u"\r\nN10(TOOLS)"
            u"\r\nN20(-----------)"
            u"\r\nN30(Tool    Dia)"
            u"\r\nN40(-----------)"
            u"\r\nN50(T1   D10.00)"
            u"\r\nN60(T2    D6.35)"
            u"\r\nN70(-----------)"
            u"\r\nN80(Sum  D16.35)"
            u"\r\nN90(-----------)");
  EXPECT_EQ(map.GetRegister(u"N")->GetRealEx(0, 0, 0, 0, 0), 10.0);  // raw start; the number moved on
  // Nine lines were written, so the number stands at 10 + 9 * 10 = 100.
  EXPECT_EQ(*map.GetRegister(u"N")->GetRawRealRef(0), 100.0);

  // The built-ins that the columns borrowed are as they were.
  EXPECT_EQ(map.GetRegister(u"TS")->GetString(0), u"");
  EXPECT_EQ(map.GetRegister(u"TD")->GetReal(0), 0.0);
  EXPECT_EQ(map.GetRegister(u"TD")->IsUpdated(0), 0);
  EXPECT_TRUE(output.messages.empty());
  EXPECT_TRUE(output.errors.empty());
}

// The argument is the zero-based index of a toolpath, not of a tool: index 1 is the second
// toolpath, cut with T2, and index 2 the third, cut with T1 again. A single row comes without
// heading and totals.
TEST_F(TableEngineTest, TheRowOfAToolpathShowsItsTool) {
  table->EvaluateRows(&shared);
  EXPECT_EQ(table->GetText(1),
            u"\r\n(-----------)\r\n(Tool    Dia)\r\n(-----------)\r\n(T2    D6.35)\r\n(-----------)");
  EXPECT_EQ(table->GetText(2),
            u"\r\n(-----------)\r\n(Tool    Dia)\r\n(-----------)\r\n(T1   D10.00)\r\n(-----------)");
}

}  // namespace
