// The example option file's commands, tables, header and script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/tables/corColumn.h"
#include "engine/processing/optfile/testing/BlockItemsText.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"
#include "engine/processing/optfile/testing/UtcZone.h"
#include "engine/processing/template/corBlockItemBlockNum.h"

namespace {

using Words = std::vector<std::string>;

class ExampleSections : public testing::Test {
 protected:
  void SetUp() override {
    const qvxml::Document document = qvtest::ExampleOptionFile();
    ASSERT_TRUE(e.Read(document)) << e.LastError();
  }
  Words Items(const char16_t* code) { return qvtest::BlockItemsText(*e.blocks.Find(code)); }

  qvtest::UtcZone utc;
  qvtest::OptfileEngine e;
};

TEST_F(ExampleSections, CommandsBecomeTheirBlocks) {
  EXPECT_EQ(Items(u"PS"), (Words{"text:%", "number:N", "param:PNUM", "param:MN", "number:N", "param:UE", "param:PL",
                                 "text:G40 G49 G80 G90"}));
  const Words rapid{"number:N", "param:MM", "param:X", "param:Y", "param:Z"};
  EXPECT_EQ(Items(u"RM"), rapid);
  // The first move after a tool change: X and Y, then Z with the tool's
  // length offset and its feed; as a rapid the script answers it as QB.
  EXPECT_EQ(Items(u"BR"), (Words{"number:N", "text:G0", "param:X", "param:Y", "number:N", "param:MM", "text:G43",
                                 "param:Z", "param:HREG", "param:F"}));
  EXPECT_EQ(e.blocks.Find(u"BR")->AdvancedFunction, u"FirstMove");
  const Words linear{"number:N", "param:MM", "param:X", "param:Y", "param:Z", "param:F"};
  EXPECT_EQ(Items(u"LM"), linear);
  EXPECT_EQ(Items(u"LC"), linear);
  // The tool change holds the feed in force for the new tool's first cut.
  const Words toolChange{"number:N", "param:PL", "param:TN", "text:M6", "param:TS", "param:F"};
  EXPECT_EQ(Items(u"LT"), toolChange);
  EXPECT_EQ(Items(u"LF"), toolChange);
  EXPECT_EQ(Items(u"KC"), (Words{"number:N", "param:PL", "param:MM", "param:X", "param:Y", "param:Z", "param:I",
                                 "param:J", "param:F"}));
  EXPECT_EQ(Items(u"CD"), (Words{"number:N", "param:FC", "text:G83", "param:PL", "param:X", "param:Y", "param:DT",
                                 "param:CP", "param:CF", "param:PD"}));
  EXPECT_EQ(Items(u"CA"), (Words{"number:N", "text:M29", "param:S", "number:N", "param:FC", "param:TAPD", "param:PL",
                                 "param:X", "param:Y", "param:DT", "param:CP", "param:CF"}));
  // A cycle without a G code raises a user error that names it.
  EXPECT_EQ(Items(u"CH"), (Words{"param:EU"}));
  EXPECT_EQ(e.blocks.Find(u"CS")->AdvancedFunction, u"CycleCS");
  EXPECT_EQ(Items(u"PE"), (Words{"number:N", "param:SE", "param:CO", "number:N", "text:G91 G28 Z0", "number:N",
                                 "text:M30\\r\\n%\\r\\n"}));
  EXPECT_EQ(Items(u"PC"), (Words{"number:N"}));

  // The cycle's hole position is written in every cycle block.
  const auto& x = dynamic_cast<const corBlockItemParam&>(*e.blocks.Find(u"CS")->GetItems().at(4));
  EXPECT_EQ(x.GetRegister()->GetId(), u"X");
  EXPECT_EQ(x.GetFlags().outputToTape, 1);
  EXPECT_EQ(e.access, corOptfileReader::kNone);
}

TEST_F(ExampleSections, ToolTableHeaderAndScript) {
  const corTableBase& tools = *e.tables.at(u"tools");
  EXPECT_EQ(tools.GetDefinition().name, u"Tool list");
  std::vector<std::u16string> parameters;
  for (const auto& column : tools.GetColumns()) parameters.push_back(column->GetRegister()->GetId());
  EXPECT_EQ(parameters, (std::vector<std::u16string>{u"TN", u"TD", u"TS"}));

  EXPECT_EQ(e.Register(u"MN").GetString(0), u"VMC 650");
  EXPECT_EQ(e.Register(u"CN").GetString(0), u"ISO");
  EXPECT_EQ(e.Register(u"FV").GetString(0), u"1.0");
  EXPECT_EQ(e.Register(u"CR").GetString(0), u"Sun Dec 14 00:00:00 2025");
  EXPECT_EQ(e.scriptLanguage, u"JScript");
  EXPECT_NE(e.scriptText.ToUtf8().find("function CycleStart(code)"), std::string::npos);
  EXPECT_NE(e.scriptText.ToUtf8().find("function FirstMove()"), std::string::npos);
}

}  // namespace
