// The commands section: blocks, their settings, the four kinds of items,
// links, structures and referenced commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/testing/BlockItemsText.h"
#include "engine/processing/optfile/testing/OptfileEngine.h"
#include "engine/processing/template/corBlockItemBlockNum.h"

namespace {

using qvtest::BlockItemsText;
using Words = std::vector<std::string>;

// An option file with the base configuration, a format for the registers
// that the items below write, and these commands (and whatever else `more`
// holds: structures, tables).
std::string CommandsFile(std::string_view commands, std::string_view more = {}) {
  std::string parameters = "  <qvl:parameters><qvl:format mScale=\"1\" iScale=\"1\">";
  for (const char* id : {"N", "X", "Y", "Z", "A", "B", "C", "D", "E", "F", "FRESH", "SG", "PN"})
    parameters += "<qvl:param id=\"" + std::string(id) + "\"/>";
  parameters += "</qvl:format></qvl:parameters>\n";
  return qvtest::OptionFileText(qvtest::BaseConfiguration(), parameters + "  <qvl:commands>\n" + std::string(commands) +
                                                                 "  </qvl:commands>\n" + std::string(more));
}

// A command whose one block holds these items.
std::string Command(std::string_view id, std::string_view items, std::string_view attributes = {}) {
  return "<qvl:command id=\"" + std::string(id) + "\" " + std::string(attributes) + "><qvl:definition><qvl:block>" +
         std::string(items) + "</qvl:block></qvl:definition></qvl:command>\n";
}

std::string Text(std::string_view text) {
  return "<qvl:cmd-item-text><qvl:text>" + std::string(text) + "</qvl:text></qvl:cmd-item-text>";
}

std::string Structure(std::string_view id, std::string_view items) {
  return "<qvl:structure id=\"" + std::string(id) + "\"><qvl:definition><qvl:block>" + std::string(items) +
         "</qvl:block></qvl:definition></qvl:structure>\n";
}

class Commands : public testing::Test {
 protected:
  void Read(const std::string& file) { ASSERT_TRUE(e.Read(file)) << e.LastError(); }
  corBlockBase& Block(const char16_t* code) { return *e.blocks.Find(code); }
  Words Items(const char16_t* code) { return BlockItemsText(Block(code)); }
  template <class Item>
  Item& ItemAt(const char16_t* code, std::size_t index) {
    return dynamic_cast<Item&>(*Block(code).GetItems().at(index));
  }

  qvtest::OptfileEngine e;
};

TEST_F(Commands, ItemsOfAllBlocksGoToTheCommandsBlockInDocumentOrder) {
  Read(CommandsFile(R"(<qvl:command id="PS" advResponse="OnStart" disallowedMessage="not here">
      <qvl:definition>
        <qvl:block><qvl:cmd-item-text><qvl:text> % </qvl:text></qvl:cmd-item-text><qvl:cmd-item-param id="N"/></qvl:block>
        <!-- a comment between blocks -->
        <qvl:block disabled="false"><qvl:cmd-item-param id="X"/><qvl:cmd-item-cmd id="LM"/></qvl:block>
      </qvl:definition>
    </qvl:command>
)" + Command("LM", "<qvl:cmd-item-param id=\"Y\"/>")));
  EXPECT_EQ(Items(u"PS"), (Words{"text: % ", "number:N", "param:X", "nested:LM"}));
  EXPECT_EQ(Block(u"PS").AdvancedFunction, u"OnStart");
  EXPECT_EQ(Block(u"PS").GetDisallowedMessage(), u"not here");
  EXPECT_EQ(Block(u"PS").Disallowed, 0);
  EXPECT_EQ(e.access, corOptfileReader::kNone);
}

// Definitions, blocks and an item's parts are found by namespace, whatever
// their prefix; an item itself counts only under the prefix qvl of the
// namespace (as the parameters section reads its elements).
TEST_F(Commands, ItemsAreToldByTheirQualifiedNameInTheNamespace) {
  Read(CommandsFile(R"(<qvl:command id="PS" xmlns:k="urn:Kerrow">
      <k:definition>
        <k:block>
          <qvl:cmd-item-text><k:text>a</k:text></qvl:cmd-item-text>
          <k:cmd-item-param id="X"/>
          <qvl:cmd-item-param id="Y" xmlns:qvl="urn:other"/>
          <cmd-item-param id="Z"/>
          <qvl:cmd-item-param id="N"/>
        </k:block>
      </k:definition>
    </qvl:command>)"));
  EXPECT_EQ(Items(u"PS"), (Words{"text:a", "number:N"}));
}

TEST_F(Commands, DisabledBlocksAreSkipped) {
  Read(CommandsFile(R"(<qvl:command id="PS"><qvl:definition>
      <qvl:block disabled="true"><qvl:cmd-item-param id="A"/></qvl:block>
      <qvl:block disabled="1"><qvl:cmd-item-param id="B"/></qvl:block>
      <qvl:block disabled=""><qvl:cmd-item-param id="D"/></qvl:block>
      <qvl:block disabled="false"><qvl:cmd-item-param id="E"/></qvl:block>
      <qvl:block><qvl:cmd-item-param id="F"/></qvl:block>
    </qvl:definition></qvl:command>)"));
  EXPECT_EQ(Items(u"PS"), (Words{"param:D", "param:E", "param:F"}));
}

TEST_F(Commands, StateSetsTheBlock) {
  Read(CommandsFile(Command("PS", Text("a"), "state=\"disallowed\"") + Command("PE", Text("b"), "state=\"\"") +
                    Command("TP", Text("c"), "state=\"inactive\" advResponse=\"f\"") +
                    "<qvl:command id=\"OS\" state=\"inactive\"/>\n"));
  EXPECT_EQ(Block(u"PS").Disallowed, 1);
  EXPECT_EQ(Block(u"PE").Disallowed, 0);
  // Inactive: the block is made, nothing else is read (no definition needed).
  EXPECT_TRUE(Items(u"TP").empty());
  EXPECT_EQ(Block(u"TP").AdvancedFunction, u"");
  EXPECT_TRUE(Items(u"OS").empty());
}

TEST_F(Commands, AnInactiveCommandReferredToIsReadOnce) {
  Read(CommandsFile(Command("PS", "<qvl:cmd-item-cmd id=\"XX\" advanced=\"true\"/>") +
                    Command("XX", Text("inactive"), "state=\"inactive\"")));
  EXPECT_EQ(Items(u"PS"), (Words{"nested:XX"}));
  EXPECT_EQ(ItemAt<corBlockItemNestedCmd>(u"PS", 0).GetAllowAdvanced(), 1);
  EXPECT_TRUE(Items(u"XX").empty());
}

// Of two commands of one code only the first would count, silently: the
// second is refused, also when the first is inactive.
TEST_F(Commands, TwoCommandsOfOneCodeAreRefused) {
  for (const char* state : {"", "state=\"inactive\""}) {
    e.Reset();
    const auto report = e.ReadFailing(CommandsFile(Command("PS", Text("first"), state) + Command("PS", Text("second"))),
                                      corOptfileMessage::kDuplicateId);
    EXPECT_EQ(report.args, (std::vector<std::u16string>{u"qvl:command", u"35", u"PS", u"34"}));
  }
}

TEST_F(Commands, LinearMoveDefinitionServesLinearisedArcs) {
  Read(CommandsFile(Command("LM", Text("lm")) + Command("LC", Text("lc"))));
  EXPECT_EQ(Items(u"LC"), (Words{"text:lm"}));

  e.Reset();
  Read(CommandsFile(Command("LC", Text("lc")) + Command("LM", Text("lm"))));
  EXPECT_EQ(Items(u"LC"), (Words{"text:lc"}));
  EXPECT_EQ(Items(u"LM"), (Words{"text:lm"}));
}

TEST_F(Commands, UserCommandsAreReadLikeCommands) {
  Read(CommandsFile(Command("PS", "<qvl:cmd-item-cmd id=\"U1\"/>") +
                    R"(<qvl:user-command id="U1"><qvl:definition><qvl:block>
      <qvl:cmd-item-text><qvl:text>user</qvl:text></qvl:cmd-item-text></qvl:block></qvl:definition></qvl:user-command>)"));
  EXPECT_EQ(Items(u"U1"), (Words{"text:user"}));
}

// A toolpath gives the codes of the catalogue; any other code runs only
// where an item or the script names it (the script's own commands). One
// that nothing names, a misspelt code as a rule, can never run: refused,
// whatever its element's kind or state.
TEST_F(Commands, ACommandThatNothingCanRunIsRefused) {
  const std::string script =
      "<qvl:script language=\"JScript\">function Start() { return StandardResponse('QB') + GetParam('X'); }\n"
      "// StandardResponse('QC') in a comment runs nothing\n</qvl:script>\n";
  Read(CommandsFile(Command("OB", Text("catalogue code, not given by this file's toolpaths")) +
                        Command("QB", Text("the script's own")) + Command("PS", "<qvl:cmd-item-cmd id=\"QN\"/>") +
                        Command("QN", Text("an item's")),
                    script));
  const struct {
    std::string commands;
    const char16_t* element;
    const char16_t* code;
  } refused[] = {
      {Command("LZ", Text("LT misspelt")), u"qvl:command", u"LZ"},
      {Command("QC", Text("named in a comment only")), u"qvl:command", u"QC"},
      {Command("QBX", Text("a longer word than the script's")), u"qvl:command", u"QBX"},
      {Command("lm", Text("a code in lower case")), u"qvl:command", u"lm"},
      {Command("Q1", Text("inactive"), "state=\"inactive\""), u"qvl:command", u"Q1"},
      {"<qvl:user-command id=\"U1\"><qvl:definition/></qvl:user-command>\n", u"qvl:user-command", u"U1"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.commands);
    e.Reset();
    const auto report =
        e.ReadFailing(CommandsFile(c.commands + Command("QB", Text("")), script), corOptfileMessage::kCommandNeverRuns);
    EXPECT_EQ(report.args, (std::vector<std::u16string>{c.element, u"34", c.code}));
  }
}

TEST_F(Commands, ReferencedCommandIsReadFirst) {
  Read(CommandsFile(Command("PS", "<qvl:cmd-item-cmd id=\"T1\" advanced=\"false\"/>") +
                    Command("T1", Text("t1"), "state=\"disallowed\"")));
  const auto& nested = ItemAt<corBlockItemNestedCmd>(u"PS", 0);
  EXPECT_EQ(nested.GetBlock().get(), e.blocks.Find(u"T1").get());
  EXPECT_EQ(Items(u"T1"), (Words{"text:t1"}));
  EXPECT_EQ(Block(u"T1").Disallowed, 1);
  EXPECT_EQ(nested.GetAllowAdvanced(), 0);

  // A code that no command of the file has would write nothing in its place.
  e.Reset();
  const auto report =
      e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-cmd id=\"QQ\"/>")), corOptfileMessage::kUnknownCommand);
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"qvl:cmd-item-cmd", u"34", u"QQ"}));
}

TEST_F(Commands, IdsAreComparedNotPutIntoExpressions) {
  // Ids that would break out of a quoted XPath literal select nothing else.
  const char16_t* injected = u"x' or @id='T1";
  const auto command =
      e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-cmd id=\"x' or @id='T1\"/>") + Command("T1", Text("t1"))),
                    corOptfileMessage::kUnknownCommand);
  EXPECT_EQ(command.args.at(2), injected);
  EXPECT_EQ(e.blocks.count(injected), 0u);
  e.Reset();
  const auto structure = e.ReadFailing(
      CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"s' or '1'='1\"/>"), Structure("s", Text("structure"))),
      corOptfileMessage::kUnknownStructure);
  EXPECT_EQ(structure.args.at(2), u"s' or '1'='1");
}

// A command or structure looked up by id is any that "//qvl:commands/*" or
// "//qvl:structure" selects: wherever it stands in the document, and by its
// namespace rather than its prefix.
TEST_F(Commands, LookupsByIdFindWhatTheirPathsSelectWhereverItStands) {
  const std::string commands =
      Command("PS",
              "<qvl:cmd-item-cmd id=\"T2\"/><qvl:cmd-item-cmd id=\"T3\"/><qvl:cmd-item-cmd id=\"T4\"/>"
              "<qvl:cmd-item-struct id=\"deep\"/>") +
      R"(<k:command xmlns:k="urn:Kerrow" id="T3"><k:definition><k:block>)" + Text("other prefix") +
      "</k:block></k:definition></k:command>\n" + R"(<plain id="T4"><qvl:definition><qvl:block>)" +
      Text("any element") + "</qvl:block></qvl:definition></plain>\n";
  const std::string elsewhere =
      "<qvl:library><qvl:commands>" + Command("T2", Text("library") + Structure("deep", Text("deep"))) +
      "</qvl:commands></qvl:library>\n<commands>" + Command("T5", Text("no namespace")) + "</commands>\n";
  Read(CommandsFile(commands, elsewhere));
  EXPECT_EQ(Items(u"PS"), (Words{"nested:T2", "nested:T3", "nested:T4", "text:deep"}));
  EXPECT_EQ(Items(u"T2"), (Words{"text:library"}));
  EXPECT_EQ(Items(u"T3"), (Words{"text:other prefix"}));
  EXPECT_EQ(Items(u"T4"), (Words{"text:any element"}));
  // A command outside the namespace is not one.
  e.Reset();
  e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-cmd id=\"T5\"/>"), elsewhere),
                corOptfileMessage::kUnknownCommand);
}

TEST_F(Commands, ProgramCloseEndsWithABlockNumber) {
  Read(CommandsFile(""));
  ASSERT_EQ(Items(u"PC"), (Words{"number:N"}));
  const auto& number = ItemAt<corBlockItemBlockNum>(u"PC", 0);
  EXPECT_EQ(number.GetFlags().dependency, 0);
  EXPECT_EQ(number.GetFlags().outputToTape, 1);
  EXPECT_EQ(number.GetFlags().outputNext, 0);
  EXPECT_EQ(number.GetFlags().global, 0);
  EXPECT_EQ(number.GetLongBlock(), 0);
  EXPECT_EQ(number.GetNewValue().Type, 0);

  e.Reset();
  Read(CommandsFile(Command("PC", Text("M30"))));
  EXPECT_EQ(Items(u"PC"), (Words{"text:M30", "number:N"}));
}

struct FlagCase {
  const char* name;
  std::string attributes;
  corBlockItemFlags flags;
  int longBlock;
};

class ParameterFlags : public Commands, public testing::WithParamInterface<FlagCase> {};

TEST_P(ParameterFlags, TakeTheAttributeOrTheirDefault) {
  Read(CommandsFile(Command("PS", "<qvl:cmd-item-param id=\"N\" " + GetParam().attributes + "/>")));
  const auto& item = ItemAt<corBlockItemBlockNum>(u"PS", 0);
  EXPECT_EQ(item.GetFlags().dependency, GetParam().flags.dependency);
  EXPECT_EQ(item.GetFlags().outputToTape, GetParam().flags.outputToTape);
  EXPECT_EQ(item.GetFlags().outputNext, GetParam().flags.outputNext);
  EXPECT_EQ(item.GetFlags().global, GetParam().flags.global);
  EXPECT_EQ(item.GetLongBlock(), GetParam().longBlock);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterFlags,
    testing::Values(
        FlagCase{"Absent", "", {-1, -1, 0, 0}, 0},
        FlagCase{
            "Given", R"(dependency="2" outputToTape="3" outputNext="1" global="1" longBlock="1")", {2, 3, 1, 1}, 1},
        FlagCase{"Zero", R"(dependency="0" outputToTape="0")", {0, 0, 0, 0}, 0},
        FlagCase{"Negative", R"(dependency="-1" outputToTape="-1" outputNext="-1" longBlock="-1")", {-1, -1, 0, 0}, 0},
        FlagCase{"Empty", R"(dependency="" outputToTape=" ")", {-1, -1, 0, 0}, 0},
        FlagCase{"Blanks", R"(outputToTape=" 2 ")", {-1, 2, 0, 0}, 0}),
    [](const auto& info) { return info.param.name; });

// A flag that holds no number would silently keep its default: refused.
TEST_F(Commands, ParameterFlagsThatAreNoNumberAreRefused) {
  for (const char* attributes : {R"(dependency="x")", R"(outputToTape="abc")", R"(global="yes")", R"(longBlock="on")",
                                 R"(outputToTape=" 2nd")"}) {
    SCOPED_TRACE(attributes);
    e.Reset();
    const auto report =
        e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-param id=\"N\" " + std::string(attributes) + "/>")),
                      corOptfileMessage::kNotANumber);
    EXPECT_EQ(report.args.at(1), u"qvl:cmd-item-param");
  }
  // A number with a fraction is no flag; one with a fraction of zeros is.
  e.Reset();
  const auto report = e.ReadFailing(CommandsFile(Command("PS", R"(<qvl:cmd-item-param id="N" outputNext="1.5"/>)")),
                                    corOptfileMessage::kNotAWholeNumber);
  EXPECT_EQ(report.args.at(3), u"1.5");
  e.Reset();
  Read(CommandsFile(Command("PS", R"(<qvl:cmd-item-param id="N" outputNext="1.0"/>)")));
  EXPECT_EQ(ItemAt<corBlockItemBlockNum>(u"PS", 0).GetFlags().outputNext, 1);
}

TEST_F(Commands, TextItemsTakeTheirDependencyAndLinks) {
  Read(CommandsFile(Command("PS", R"(<qvl:cmd-item-text><qvl:text>a</qvl:text></qvl:cmd-item-text>
      <qvl:cmd-item-text dependency="2"><qvl:text>b</qvl:text>
        <qvl:item-links><qvl:item-link id="X" sign="1"/><qvl:item-link id="FRESH"/></qvl:item-links>
      </qvl:cmd-item-text>)")));
  const auto& plain = ItemAt<corBlockItemText>(u"PS", 0);
  EXPECT_EQ(plain.GetFlags().dependency, 0);
  EXPECT_EQ(plain.GetFlags().outputToTape, -1);
  EXPECT_TRUE(plain.GetLinks().IsEmpty());

  const auto& linked = ItemAt<corBlockItemText>(u"PS", 1);
  EXPECT_EQ(linked.GetFlags().dependency, 2);
  const auto& links = linked.GetLinks().LinkList;
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].Sign, 1);
  EXPECT_EQ(links[0].Register.get(), &e.Register(u"X"));
  EXPECT_EQ(links[1].Sign, 0);
  EXPECT_EQ(links[1].Register.get(), &e.Register(u"FRESH"));
}

TEST_F(Commands, ParameterItemsTakeRegisterNewValueAndLinks) {
  Read(CommandsFile(Command("PS", R"(
      <qvl:cmd-item-param id="X"><qvl:item-value type="1">12.5</qvl:item-value></qvl:cmd-item-param>
      <qvl:cmd-item-param id="X"><qvl:item-value type="2">Y</qvl:item-value>
        <qvl:item-links><qvl:item-link id="Z" sign="1"/></qvl:item-links></qvl:cmd-item-param>
      <qvl:cmd-item-param id="X"><qvl:item-value type="0">ignored</qvl:item-value></qvl:cmd-item-param>
      <qvl:cmd-item-param id="X"><qvl:item-value>ignored</qvl:item-value></qvl:cmd-item-param>
      <qvl:cmd-item-param id="FRESH"/>)")));
  const auto& literal = ItemAt<corBlockItemParam>(u"PS", 0);
  EXPECT_EQ(literal.GetRegister().get(), &e.Register(u"X"));
  EXPECT_EQ(literal.GetNewValue().Type, 1);
  EXPECT_EQ(literal.GetNewValue().Value, u"12.5");

  const auto& fromRegister = ItemAt<corBlockItemParam>(u"PS", 1);
  EXPECT_EQ(fromRegister.GetNewValue().Type, 2);
  EXPECT_EQ(fromRegister.GetNewValue().SourceRegister.get(), &e.Register(u"Y"));
  ASSERT_EQ(fromRegister.GetLinks().LinkList.size(), 1u);
  EXPECT_EQ(fromRegister.GetLinks().LinkList[0].Register.get(), &e.Register(u"Z"));

  const auto& none = ItemAt<corBlockItemParam>(u"PS", 2);
  EXPECT_EQ(none.GetNewValue().Type, 0);
  EXPECT_EQ(none.GetNewValue().Value, u"");
  EXPECT_TRUE(none.GetNewValue().SourceRegister.IsNull());
  EXPECT_EQ(ItemAt<corBlockItemParam>(u"PS", 3).GetNewValue().Type, 0);
  EXPECT_EQ(ItemAt<corBlockItemParam>(u"PS", 4).GetRegister()->GetId(), u"FRESH");
}

TEST_F(Commands, ParameterItemsWriteThroughTheirRegistersFormat) {
  Read(qvtest::OptionFileText(
      qvtest::BaseConfiguration(),
      R"(
  <qvl:parameters>
    <qvl:format mDecPlaces="0"/>
    <qvl:format outputToTape="1" trailZeros="1" decZero="1" intZero="1" decSep="1" mDecPlaces="2" mScale="1">
      <qvl:user-param id="P1" type="r" prefix="P"/>
    </qvl:format>
  </qvl:parameters>
  <qvl:commands>)" +
          Command(
              "SN",
              R"(<qvl:cmd-item-param id="P1"><qvl:item-value type="1">12.5</qvl:item-value></qvl:cmd-item-param>)") +
          "</qvl:commands>\n"));
  utlBstring out;
  e.blocks.RunBlock(u"SN", out, 0, 0);
  EXPECT_NE(out.find(u"P12.50"), std::u16string::npos) << qvtext::Utf16ToUtf8(out);
}

struct AccessCase {
  const char* name;
  std::string items;
  corOptfileReader::XmlAccess access;
};

class CommandAccess : public Commands, public testing::WithParamInterface<AccessCase> {};

TEST_P(CommandAccess, FollowsTheItems) {
  Read(CommandsFile(
      Command("PS", GetParam().items),
      R"(<qvl:tables><qvl:table id="tools" name="Tools" type="Tool Table"><qvl:columns><qvl:heading/></qvl:columns></qvl:table></qvl:tables>)"));
  EXPECT_EQ(e.access, GetParam().access);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandAccess,
    testing::Values(AccessCase{"Plain", R"(<qvl:cmd-item-param id="X"/>)", corOptfileReader::kNone},
                    AccessCase{"SG", R"(<qvl:cmd-item-param id="SG"/>)", corOptfileReader::kSimplified},
                    AccessCase{"PN", R"(<qvl:cmd-item-param id="PN"/>)", corOptfileReader::kSimplified},
                    AccessCase{"Table", R"(<qvl:cmd-item-table id="tools"/>)", corOptfileReader::kSimplified}),
    [](const auto& info) { return info.param.name; });

TEST_F(Commands, TableItemsFindTheirTable) {
  Read(CommandsFile(
      Command("PS", R"(<qvl:cmd-item-table id="tools" outputBlockNumber="1" tableItemType="1"/>)"),
      R"(<qvl:tables><qvl:table id="tools" name="Tools" type="Tool Table"><qvl:columns><qvl:heading/></qvl:columns></qvl:table></qvl:tables>)"));
  const auto& item = ItemAt<corBlockItemTable>(u"PS", 0);
  EXPECT_EQ(item.GetTable().get(), e.tables.at(u"tools").get());
  EXPECT_EQ(item.GetOutputBlockNumber(), 1);
  EXPECT_EQ(item.GetTableItemType(), 1);
}

TEST_F(Commands, TableItemNamingNoTableIsRefused) {
  const auto report = e.ReadFailing(
      CommandsFile(Command("PS", R"(<qvl:cmd-item-table id="toolz"/>)"),
                   R"(<qvl:tables><qvl:table id="tools" type="Tool Table"><qvl:columns/></qvl:table></qvl:tables>)"),
      corOptfileMessage::kUnknownTable);
  EXPECT_EQ(report.flagOrKind, 1);
  EXPECT_EQ(report.args, std::vector<std::u16string>{u"toolz"});
}

// A word or a flag that the reader would take as some other setting,
// silently: refused naming the attribute, the element, its line and the value.
TEST_F(Commands, WordsAndFlagsOutsideTheirRowsAreRefused) {
  namespace msg = corOptfileMessage;
  const struct {
    std::string commands;
    std::string more;
    int number;
    std::vector<std::u16string> args;
  } cases[] = {
      {"<qvl:command id=\"PS\"><qvl:definition><qvl:block disabled=\"False\"/></qvl:definition></qvl:command>\n",
       "",
       msg::kNotAWord,
       {u"disabled", u"qvl:block", u"34", u"'', 'false', 'true', '1'", u"False"}},
      {Command("PS", Text("a"), "state=\"Disallowed\""),
       "",
       msg::kNotAWord,
       {u"state", u"qvl:command", u"34", u"'', 'inactive', 'disallowed'", u"Disallowed"}},
      {Command("PS", "<qvl:cmd-item-cmd id=\"LM\" advanced=\"TRUE\"/>"),
       "",
       msg::kNotAWord,
       {u"advanced", u"qvl:cmd-item-cmd", u"34", u"'false', 'true'", u"TRUE"}},
      {Command("PS",
               "<qvl:cmd-item-param id=\"X\"><qvl:item-links><qvl:item-link id=\"Y\" sign=\"2\"/>"
               "</qvl:item-links></qvl:cmd-item-param>"),
       "",
       msg::kOutOfRange,
       {u"sign", u"qvl:item-link", u"34", u"0", u"1", u"2"}},
      {Command("PS", "<qvl:cmd-item-param id=\"X\"><qvl:item-value type=\"7\">Y</qvl:item-value></qvl:cmd-item-param>"),
       "",
       msg::kOutOfRange,
       {u"type", u"qvl:item-value", u"34", u"0", u"4", u"7"}},
      {Command("PS", "<qvl:cmd-item-param id=\"X\" dependency=\"-2\"/>"),
       "",
       msg::kOutOfRange,
       {u"dependency", u"qvl:cmd-item-param", u"34", u"-1", u"3", u"-2"}},
      {Command("PS", "<qvl:cmd-item-param id=\"X\" outputToTape=\"16\"/>"),
       "",
       msg::kOutOfRange,
       {u"outputToTape", u"qvl:cmd-item-param", u"34", u"-1", u"3", u"16"}},
      {Command("PS", "<qvl:cmd-item-table id=\"tools\" tableItemType=\"2\"/>"),
       R"(<qvl:tables><qvl:table id="tools" type="Tool Table"><qvl:columns/></qvl:table></qvl:tables>)",
       msg::kOutOfRange,
       {u"tableItemType", u"qvl:cmd-item-table", u"34", u"0", u"1", u"2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    e.Reset();
    EXPECT_EQ(e.ReadFailing(CommandsFile(c.commands, c.more), c.number).args, c.args);
  }
}

TEST_F(Commands, StructuresExpandInPlace) {
  const std::string structures = Structure("xy", "<qvl:cmd-item-param id=\"X\"/><qvl:cmd-item-struct id=\"y\"/>") +
                                 Structure("y", "<qvl:cmd-item-param id=\"Y\"/>");
  Read(CommandsFile(
      Command("PS", Text("a") + "<qvl:cmd-item-struct id=\"xy\"/><qvl:cmd-item-struct id=\"xy\"/>" + Text("b")),
      structures));
  EXPECT_EQ(Items(u"PS"), (Words{"text:a", "param:X", "param:Y", "param:X", "param:Y", "text:b"}));

  // A structure that is not there, or one of two with one id: refused.
  e.Reset();
  e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"none\"/>"), structures),
                corOptfileMessage::kUnknownStructure);
  e.Reset();
  e.ReadFailing(
      CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"xy\"/>"), structures + Structure("y", Text("later y"))),
      corOptfileMessage::kDuplicateId);
}

// A parameter item whose register no format of the file defines would write
// its value without an address; a user error or warning writes no word.
TEST_F(Commands, ParameterItemsNeedARegisterOfTheFile) {
  const auto report = e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-param id=\"Q\"/>")),
                                    corOptfileMessage::kParameterWithoutFormat);
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"qvl:cmd-item-param", u"34", u"Q"}));
  e.Reset();
  Read(CommandsFile(
      Command("PS",
              "<qvl:cmd-item-param id=\"EU\"><qvl:item-value type=\"1\">no</qvl:item-value></qvl:cmd-item-param>"
              "<qvl:cmd-item-param id=\"WU\"/>")));
}

TEST_F(Commands, StructureIncludingItselfIsRefused) {
  for (const std::string& structures :
       {Structure("s", Text("x") + "<qvl:cmd-item-struct id=\"s\"/>"),
        Structure("s", "<qvl:cmd-item-struct id=\"t\"/>") + Structure("t", "<qvl:cmd-item-struct id=\"s\"/>")}) {
    e.Reset();
    const auto report = e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"s\"/>"), structures), 37);
    EXPECT_EQ(report.flagOrKind, 1);
  }
}

TEST_F(Commands, AReferencedCommandKeepsTheReferrersStructuresExpanding) {
  // The structure refers to a command not read yet, then to itself: the
  // cycle is found at once, not after a second expansion.
  e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"s\"/>") + Command("T1", Text("t1")),
                             Structure("s", "<qvl:cmd-item-cmd id=\"T1\"/><qvl:cmd-item-struct id=\"s\"/>")),
                37);
  EXPECT_EQ(Items(u"PS"), (Words{"nested:T1"}));
  EXPECT_EQ(Items(u"T1"), (Words{"text:t1"}));
}

// Chains of nested commands and structures: as deep as the limit they are
// read; one level deeper is an option-file error naming the command, never
// a stack that runs out (in reading, or later in running the blocks).
TEST_F(Commands, NestingDeeperThanTheLimitIsRefused) {
  constexpr int kLimit = corOptfileMessage::kMaxNesting;
  // C<i> nests C<i+1>; listed first to last, each is read for its referrer.
  // The script runs the chain's first command.
  static const std::string kScript = "<qvl:script language=\"JScript\">StandardResponse('C1');</qvl:script>\n";
  auto readFirstToLast = [](int depth) {
    std::string commands;
    for (int i = 1; i < depth; ++i)
      commands += Command("C" + std::to_string(i), "<qvl:cmd-item-cmd id=\"C" + std::to_string(i + 1) + "\"/>");
    return CommandsFile(commands + Command("C" + std::to_string(depth), Text("end")), kScript);
  };
  // The same chain listed last to first: each read alone, the run's nesting
  // as deep as before.
  auto readLastToFirst = [](int depth) {
    std::string commands = Command("C" + std::to_string(depth), Text("end"));
    for (int i = depth - 1; i >= 1; --i)
      commands += Command("C" + std::to_string(i), "<qvl:cmd-item-cmd id=\"C" + std::to_string(i + 1) + "\"/>");
    return CommandsFile(commands, kScript);
  };
  // S<i> holds S<i+1>, all expanded into one command's block.
  auto structures = [](int depth) {
    std::string more;
    for (int i = 1; i < depth; ++i)
      more += Structure("S" + std::to_string(i), "<qvl:cmd-item-struct id=\"S" + std::to_string(i + 1) + "\"/>");
    more += Structure("S" + std::to_string(depth), Text("end"));
    return CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"S1\"/>"), more);
  };
  const struct {
    const char* name;
    std::string (*file)(int);
    // The levels that a chain of `kLimit` elements takes up.
    int extraLevels;
    const char16_t* refused;  // the command named when one level more is refused
  } cases[] = {
      {"CommandsReadFirstToLast", +readFirstToLast, 0, u"C1001"},
      {"CommandsReadLastToFirst", +readLastToFirst, 0, u"C1"},
      // The command PS is a level of its own.
      {"Structures", +structures, 1, u"PS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.Reset();
    EXPECT_TRUE(e.Read(c.file(kLimit - c.extraLevels))) << e.LastError();
    e.Reset();
    const auto report = e.ReadFailing(c.file(kLimit - c.extraLevels + 1), corOptfileMessage::kNestedTooDeep);
    EXPECT_EQ(report.flagOrKind, 1);
    EXPECT_EQ(report.format, corOptfileMessage::kNestedTooDeepText);
    EXPECT_EQ(report.args, (std::vector<std::u16string>{c.refused, u"1000"}));
  }
}

// What the reader cannot read names the element and its line; a command or
// a definition without its content would write nothing where it belongs.
TEST_F(Commands, MalformedCommandsAreRefusedNamingTheElement) {
  struct Row {
    std::string commands;
    const char16_t* element;
    const char16_t* missing;
  };
  const Row rows[] = {
      {Command("PS", "<qvl:cmd-item-text dependency=\"1\"/>"), u"qvl:cmd-item-text", u"qvl:text"},
      {"<qvl:command id=\"PS\"/>\n", u"qvl:command", u"qvl:definition"},
      {"<qvl:command id=\"PS\" state=\"disallowed\"><qvl:block/></qvl:command>\n", u"qvl:command", u"qvl:definition"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commands);
    e.Reset();
    const auto report = e.ReadFailing(CommandsFile(row.commands), corOptfileMessage::kChildMissing);
    ASSERT_EQ(report.args.size(), 3u);
    EXPECT_EQ(report.args[0], row.element);
    EXPECT_EQ(report.args[2], row.missing);
  }
}

// A definition without groups writes nothing, as a command that a script
// answers or the machine leaves silent must: no error. An item outside
// every group would be left out of the block, and is refused.
TEST_F(Commands, AnEmptyDefinitionWritesNothingAndAnItemOutsideEveryGroupIsRefused) {
  Read(
      CommandsFile("<qvl:command id=\"PS\" advResponse=\"OnStart\"><qvl:definition/></qvl:command>\n"
                   "<qvl:command id=\"PE\" state=\"disallowed\"><qvl:definition>\n</qvl:definition></qvl:command>\n" +
                   Structure("S", "") + Command("TP", "<qvl:cmd-item-struct id=\"S\"/>")));
  EXPECT_TRUE(Items(u"PS").empty());
  EXPECT_EQ(Block(u"PS").AdvancedFunction, u"OnStart");
  EXPECT_TRUE(Items(u"PE").empty());
  EXPECT_TRUE(Items(u"TP").empty());

  const std::string outside[] = {
      "<qvl:command id=\"PS\"><qvl:definition>" + Text("a") + "</qvl:definition></qvl:command>\n",
      "<qvl:command id=\"PS\"><qvl:definition><qvl:block/>\n<qvl:cmd-item-param id=\"X\"/></qvl:definition>"
      "</qvl:command>\n",
      "<qvl:command id=\"PS\">" + Text("a") + "<qvl:definition><qvl:block/></qvl:definition></qvl:command>\n",
      "<qvl:structure id=\"S\"><qvl:definition><qvl:cmd-item-param id=\"X\"/></qvl:definition></qvl:structure>\n" +
          Command("PS", "<qvl:cmd-item-struct id=\"S\"/>"),
  };
  for (const std::string& commands : outside) {
    SCOPED_TRACE(commands);
    e.Reset();
    const auto report = e.ReadFailing(CommandsFile(commands), corOptfileMessage::kItemOutsideBlock);
    ASSERT_EQ(report.args.size(), 3u);
    EXPECT_EQ(report.args[2], u"qvl:block");
  }
}

// Structures that each hold the one before twice grow with the power of
// their depth: a file of 30 lines would hold 2^40 items. The commands of a
// file hold at most kMaxItems, counted as the structures are expanded.
TEST_F(Commands, StructuresExpandToABoundedNumberOfItems) {
  const auto doubling = [](int depth) {
    std::string structures = Structure("S0", Text("x"));
    for (int i = 1; i <= depth; ++i) {
      const std::string inner = "<qvl:cmd-item-struct id=\"S" + std::to_string(i - 1) + "\"/>";
      structures += Structure("S" + std::to_string(i), inner + inner);
    }
    return structures;
  };
  const auto report = e.ReadFailing(CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"S40\"/>"), doubling(40)),
                                    corOptfileMessage::kTooManyItems);
  ASSERT_EQ(report.args.size(), 4u);
  EXPECT_EQ(report.args[0], u"100000");
  EXPECT_EQ(report.args[1], u"PS");
  EXPECT_EQ(report.args[2], u"qvl:cmd-item-text");
  // 2^16 items are within the bound.
  e.Reset();
  Read(CommandsFile(Command("PS", "<qvl:cmd-item-struct id=\"S16\"/>"), doubling(16)));
  EXPECT_EQ(Block(u"PS").GetItems().size(), 65536u);
}

}  // namespace
