#include "engine/processing/preload/corPreloadScan.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/xml/document.h"

namespace {

using qvcom::Variant;

// A program model of the given commands.
qvxml::Document Model(const std::u16string& commands, const std::u16string& before = u"") {
  qvxml::Document model;
  EXPECT_TRUE(model.LoadXml(before + u"<PROGRAM units=\"MM\" xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">" +
                            commands + u"</PROGRAM>"));
  return model;
}

std::u16string Tool(const char16_t* code, const char16_t* ts) {
  return std::u16string(u"<") + code + u"><TS>" + ts + u"</TS></" + code + u">";
}
std::u16string Toolpath(int number) {
  return u"<TP><TN dt:dt=\"i4\">" + std::u16string(1, static_cast<char16_t>(u'0' + number)) + u"</TN></TP>";
}

class PreloadScanTest : public ::testing::Test {
 protected:
  void Scan(const qvxml::Document& model) { scan.ScanModel(&model, shared); }

  // The TS value of every toolpath's tool ("-" for none), in toolpath order.
  std::vector<std::u16string> ToolsOfToolpaths() const {
    std::vector<std::u16string> names;
    for (int i = 0; i < toolpaths.Count(); ++i) {
      const corPreloadInfo& toolpath = toolpaths.At(i);
      names.push_back(toolpath.GetLinkCount() ? std::u16string(toolpath.GetLink(0)->GetValue(u"TS").StringValue().Str())
                                              : u"-");
    }
    return names;
  }
  // The TN values of the toolpaths linked with a tool, in link order.
  static std::vector<int> ToolpathsOfTool(const corPreloadInfo& tool) {
    std::vector<int> numbers;
    for (int i = 0; i < tool.GetLinkCount(); ++i)
      numbers.push_back(static_cast<int>(tool.GetLink(i)->GetValue(u"TN").IntegerValue()));
    return numbers;
  }

  corSharedData shared;
  corPreloadInfoList tools, toolpaths;
  corPreloadScan scan{tools, toolpaths};
};

TEST_F(PreloadScanTest, LinksEachToolpathWithTheToolInUse) {
  Scan(Model(u"<PS/>" + Toolpath(1) + Tool(u"LF", u"A") + Toolpath(2) + Tool(u"LT", u"B") + Toolpath(3) +
             Tool(u"LT", u"A") + u"<PE/>"));

  ASSERT_EQ(tools.Count(), 2);
  EXPECT_EQ(tools.At(0).GetValue(u"TS"), Variant(u"A"));
  EXPECT_EQ(tools.At(1).GetValue(u"TS"), Variant(u"B"));
  EXPECT_EQ(ToolsOfToolpaths(), (std::vector<std::u16string>{u"A", u"B", u"A"}));
  EXPECT_EQ(ToolpathsOfTool(tools.At(0)), (std::vector<int>{1, 3}));
  EXPECT_EQ(ToolpathsOfTool(tools.At(1)), std::vector<int>{2});
  // A toolpath answers its tool's parameters, a tool those of its first toolpath.
  EXPECT_EQ(toolpaths.At(2).GetValue(u"TS"), Variant(u"A"));
  EXPECT_EQ(tools.At(0).GetValue(u"TN"), Variant(1));
  EXPECT_EQ(shared.ToolList.get(), &tools);
  EXPECT_EQ(shared.ToolpathList.get(), &toolpaths);
}

TEST_F(PreloadScanTest, LinkingRules) {
  const struct {
    const char* what;
    std::u16string commands;
    std::vector<std::u16string> toolsOfToolpaths;
    int toolCount;
  } cases[] = {
      // At the first TP there is no toolpath yet; PE links it.
      {"tool before the toolpath", u"<PS/>" + Tool(u"LF", u"A") + Toolpath(1) + u"<PE/>", {u"A"}, 1},
      {"no program end", u"<PS/>" + Tool(u"LF", u"A") + Toolpath(1), {u"-"}, 1},
      {"no tool", u"<PS/>" + Toolpath(1) + Toolpath(2) + u"<PE/>", {u"-", u"-"}, 0},
      // A tool stays in use until the next tool change.
      {"tool kept", Toolpath(1) + Tool(u"LF", u"A") + Toolpath(2) + u"<PE/>", {u"A", u"A"}, 1},
      {"ZX and ZZ", u"<ZX/>" + Tool(u"ZZ", u"Z") + u"<PE/>", {u"Z"}, 1},
      // Both tool changes lack TS: their empty values are equal.
      {"tools without TS", u"<TP/><LF/><TP/><LT/><PE/>", {u"", u""}, 1},
      {"no commands", u"", {}, 0},
      // The tool met last at a toolpath's first move cuts it, loaded before
      // the toolpath (as CAM systems write it) or after; a later tool change
      // within the toolpath does not take it over.
      {"tools loaded before their toolpaths",
       Tool(u"LF", u"A") + Toolpath(1) + u"<MS/>" + Tool(u"LT", u"B") + Toolpath(2) + u"<MS/>" + Tool(u"LT", u"C") +
           Toolpath(3) + u"<MS/><PE/>",
       {u"A", u"B", u"C"},
       3},
      {"tools loaded after their toolpaths",
       Toolpath(1) + Tool(u"LF", u"A") + u"<MS/>" + Toolpath(2) + Tool(u"LT", u"B") + u"<MS/>" + Toolpath(3) +
           Tool(u"LT", u"C") + u"<MS/><PE/>",
       {u"A", u"B", u"C"},
       3},
      {"tool change within a toolpath",
       Tool(u"LF", u"A") + Toolpath(1) + u"<MS/>" + Tool(u"LT", u"B") + u"<MS/><PE/>",
       {u"A"},
       2},
      {"moves before any toolpath", Tool(u"LF", u"A") + u"<MS/>" + Toolpath(1) + u"<PE/>", {u"A"}, 1},
  };
  for (const auto& c : cases) {
    Scan(Model(c.commands));
    EXPECT_EQ(ToolsOfToolpaths(), c.toolsOfToolpaths) << c.what;
    EXPECT_EQ(tools.Count(), c.toolCount) << c.what;
  }
}

TEST_F(PreloadScanTest, KeepsTypedValuesOfTheFirstOccurrence) {
  Scan(
      Model(u"<TP><TN dt:dt=\"i4\">7</TN><RS dt:dt=\"r8\">2500.5</RS><VE><![CDATA[rough <1> & co]]></VE>"
            u"<TN dt:dt=\"i4\">8</TN><OT>12</OT></TP>"));
  const corPreloadInfo& toolpath = toolpaths.At(0);
  EXPECT_EQ(toolpath.GetValue(u"TN"), Variant(7));
  EXPECT_EQ(toolpath.GetValue(u"RS"), Variant(2500.5));
  EXPECT_EQ(toolpath.GetValue(u"VE"), Variant(u"rough <1> & co"));
  EXPECT_EQ(toolpath.GetValue(u"OT"), Variant(u"12"));  // no data type: text
  EXPECT_EQ(toolpath.Count(), 4);
}

TEST_F(PreloadScanTest, LayoutAroundTheCommandsDoesNotCount) {
  Scan(
      Model(u"\n  <!-- made by hand -->\n  <TP>\n    <TN dt:dt=\"i4\">1</TN>\n  </TP>\n  <LF>"
            u"<TS>A</TS><!-- first --></LF>\n  <PE/>\n",
            u"<?xml version=\"1.0\"?>\n<!-- a comment first -->\n"));
  ASSERT_EQ(toolpaths.Count(), 1);
  EXPECT_EQ(toolpaths.At(0).Count(), 1);
  EXPECT_EQ(ToolsOfToolpaths(), std::vector<std::u16string>{u"A"});
}

TEST_F(PreloadScanTest, ASecondScanStartsAfresh) {
  const qvxml::Document model = Model(Toolpath(1) + Tool(u"LF", u"A") + u"<PE/>");
  Scan(model);
  Scan(model);
  EXPECT_EQ(toolpaths.Count(), 1);
  EXPECT_EQ(tools.Count(), 1);
  EXPECT_EQ(ToolpathsOfTool(tools.At(0)), std::vector<int>{1});

  scan.ScanModel(nullptr, shared);  // no model: nothing to list
  EXPECT_EQ(toolpaths.Count(), 0);
  EXPECT_EQ(tools.Count(), 0);
  EXPECT_EQ(shared.ToolList.get(), &tools);
}

// As the streaming road gives it: the text, which the registers read as a
// number from its leading digits.
TEST_F(PreloadScanTest, AValueThatDoesNotFitItsTypeIsKeptAsItsText) {
  Scan(Model(u"<TP><TN dt:dt=\"i4\">seven</TN><CL dt:dt=\"r8\"></CL><RS dt:dt=\"r8\">25</RS></TP>"));
  ASSERT_EQ(toolpaths.Count(), 1);
  EXPECT_EQ(toolpaths.At(0).GetValue(u"TN"), Variant(u"seven"));
  EXPECT_EQ(toolpaths.At(0).GetValue(u"CL"), Variant(u""));
  EXPECT_EQ(toolpaths.At(0).GetValue(u"RS"), Variant(25.0));
}

TEST_F(PreloadScanTest, CommandsFedOneByOne) {
  // A road without a document gives each command's parameters as texts.
  const auto command = [&](const char16_t* code,
                           std::initializer_list<std::pair<const char16_t*, const char16_t*>> parameters) {
    corPreloadInfo record;
    if (corPreloadScan::TakesParameters(code))
      for (const auto& [name, value] : parameters) record.AddValue(name, Variant(value));
    scan.Command(code, record);
  };
  scan.Begin();
  command(u"PS", {{u"PG", u"part"}});
  command(u"TP", {{u"TN", u"1"}});
  command(u"LF", {{u"TS", u"A"}});
  command(u"LM", {{u"X", u"1"}});
  command(u"PE", {});
  scan.End(shared);

  EXPECT_EQ(ToolsOfToolpaths(), std::vector<std::u16string>{u"A"});
  EXPECT_EQ(shared.ToolpathList->At(0).GetValue(u"TN"), Variant(u"1"));
}

// The model scan hands over only the nodes whose (UTF-8) names can change
// the lists: every code the scan acts on, and no other name.
TEST(PreloadScanCodes, OnlyTheCodesTheScanActsOnChangeTheLists) {
  const struct {
    const char* name;
    bool changes;
  } cases[] = {
      {"TP", true}, {"ZX", true},   {"LF", true},  {"LT", true},        {"ZZ", true},
      {"MS", true}, {"PE", true},   {"LM", false}, {"PS", false},       {"tp", false},
      {"T", false}, {"TPX", false}, {"", false},   {"\xC3\x94", false},  // two bytes of one non-ASCII letter
  };
  for (const auto& c : cases) EXPECT_EQ(corPreloadScan::ChangesLists(c.name), c.changes) << c.name;
}

}  // namespace
