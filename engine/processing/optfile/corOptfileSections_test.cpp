// The tables, header and script sections read through the reader, and the
// XML access that a file's script needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/tables/corColumn.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/testing/OptfileEngine.h"
#include "engine/processing/optfile/testing/UtcZone.h"

namespace {

// The given sections are joined to a base configuration. The reader insists on a header and a
// script, so a test that passes just one section relies on the helper to fill in the others.
std::string File(std::string_view sections) { return qvtest::OptionFileText(qvtest::BaseConfiguration(), sections); }

// CDATA lets a script hold quotes, ampersands and angle brackets as they are. The script must not
// contain the CDATA end marker itself, and the language goes into the attribute unescaped.
std::string ScriptFile(std::string_view language, std::string_view script) {
  return File("  <qvl:script language=\"" + std::string(language) + "\"><![CDATA[" + std::string(script) +
              "]]></qvl:script>\n");
}

// --- Tables

TEST(OptfileTables, ColumnsAreTheElementsAfterTheFirstOfTheLastElement) {
  qvtest::OptfileEngine e;
  // The raw string needs its own delimiter x, because commentEnd=")" contains the two characters
  // that would end a plain one. The note element must be passed over since it is not the table's
  // last element, and the XML comments must count neither as the last element nor as the heading
  // that is skipped.
  ASSERT_TRUE(e.Read(File(R"x(
  <qvl:tables>
    <qvl:table id="tools" name="Tool list" type="Tool Table" viewAsComment="1" outputHeading="1" heading="TOOLS"
               commentStart="(" commentEnd=")" horizontalSeparator="-" verticalSeparator="|" totalString="SUM"
               description="all tools" configReference="none">
      <qvl:note>not the columns</qvl:note>
      <qvl:columns>
        <!-- the heading comes first -->
        <qvl:column-heading/>
        <qvl:column name="number" parameter="TN" caption="T" alignment="right" prefix="T" postfix="." outputTotal="1"/>
        <!-- a comment between columns -->
        <qvl:column name="diameter" parameter="TD" caption="D" alignment="left" outputTotal="0"/>
      </qvl:columns>
      <!-- trailing comment -->
    </qvl:table>
  </qvl:tables>
)x"))) << e.LastError();
  ASSERT_EQ(e.tables.count(u"tools"), 1u);
  const corTableBase& table = *e.tables.at(u"tools");
  const corTableDefinition& definition = table.GetDefinition();
  EXPECT_EQ(definition.name, u"Tool list");
  EXPECT_EQ(definition.type, u"Tool Table");
  EXPECT_EQ(definition.viewAsComment, 1);
  EXPECT_EQ(definition.heading, u"TOOLS");
  EXPECT_EQ(definition.description, u"all tools");
  EXPECT_EQ(definition.layout.outputHeading, 1);
  EXPECT_EQ(definition.layout.commentStart, u"(");
  EXPECT_EQ(definition.layout.commentEnd, u")");
  EXPECT_EQ(definition.layout.horizontalSeparator, u"-");
  EXPECT_EQ(definition.layout.verticalSeparator, u"|");
  EXPECT_EQ(definition.layout.totalString, u"SUM");

  // The columns element has three child elements; the first is the heading, which leaves two
  // columns in document order.
  ASSERT_EQ(table.GetColumns().size(), 2u);
  const corColumn& number = *table.GetColumns()[0];
  EXPECT_EQ(number.GetName(), u"number");
  EXPECT_EQ(number.GetRegister()->GetId(), u"TN");
  EXPECT_EQ(number.GetCaption(), u"T");
  EXPECT_EQ(number.GetOutputTotal(), 1);
  // The table's total string reaches a column that outputs a total; the diameter column, with
  // outputTotal 0, gets an empty one.
  EXPECT_EQ(number.GetTotalString(), u"SUM");
  const corColumn& diameter = *table.GetColumns()[1];
  EXPECT_EQ(diameter.GetRegister()->GetId(), u"TD");
  EXPECT_EQ(diameter.GetTotalString(), u"");
}

TEST(OptfileTables, TypesReferencesAndEmptyColumnLists) {
  qvtest::OptfileEngine e;
  // A columns element holding just its heading and one holding nothing are both accepted and give
  // no columns. The second table has a comment start of its own, "(", so that the test can tell a
  // layout taken over from "paths" from one left as it was read.
  ASSERT_TRUE(e.Read(File(R"(
  <qvl:tables>
    <qvl:table id="paths" type="ToolPath Table" commentStart="[" configReference="none"><qvl:columns><qvl:h/></qvl:columns></qvl:table>
    <qvl:table id="copy" type="Tool Table" commentStart="(" configReference="paths"><qvl:columns/></qvl:table>
  </qvl:tables>
)"))) << e.LastError();
  EXPECT_TRUE(e.tables.at(u"paths")->GetColumns().empty());
  // Layouts are resolved once all tables are read.
  EXPECT_EQ(e.tables.at(u"copy")->GetDefinition().layout.commentStart, u"[");

  // A type that no table class has would make no table: refused, as a
  // column's alignment that no column knows.
  for (const char* table : {R"(<qvl:table id="odd" type="tool table"/>)",
                            R"(<qvl:table id="odd" type="Tool Table"><qvl:columns><qvl:h/>)"
                            R"(<qvl:column parameter="TN" alignment="Right"/></qvl:columns></qvl:table>)"}) {
    SCOPED_TRACE(table);
    // The engine has already read a file in this test, or in the previous round, so it is reset
    // before it reads the next document.
    e.Reset();
    const auto report =
        e.ReadFailing(File(std::string("<qvl:tables>") + table + "</qvl:tables>"), corOptfileMessage::kNotAWord);
    EXPECT_EQ(report.args.at(2), u"32");
  }
}

// An XML comment is no element, so this table has no last element to take columns from. An empty
// columns element would do.
TEST(OptfileTables, TableWithoutChildElementsIsRefused) {
  qvtest::OptfileEngine e;
  const auto report = e.ReadFailing(File(R"(
  <qvl:tables><qvl:table id="tools" type="Tool Table">
    <!-- nothing -->
  </qvl:table></qvl:tables>
)"),
                                    corOptfileMessage::kElementMissing);
  EXPECT_EQ(report.flagOrKind, 1);
}

// --- Header

TEST(OptfileHeader, TextsAndDatesGoToTheirRegisters) {
  // The dates are written in local time, so the zone is fixed before anything is read; otherwise
  // the expected texts would depend on the machine.
  qvtest::UtcZone utc;
  qvtest::OptfileEngine e;
  // Times are milliseconds since 1970. 315626635999 becomes second 315626635, with the last 999
  // milliseconds dropped and not rounded up: 93835 seconds after the start of 1980, which is one
  // day, 2 hours, 3 minutes and 55 seconds. The second date lies beyond what a signed 32-bit count
  // of seconds can hold. The blanks around "model" must survive, and the escaped ampersand must
  // arrive decoded.
  ASSERT_TRUE(e.Read(File(R"(
  <qvl:header>
    <qvl:history mtool="VMC" mtoolmodel=" model " controller="ISO" csoft="G" author="me" customer="you"
                 spnote="note &amp; more" created="315626635999" lm="4102444800000"/>
    <qvl:version value="2.1"/>
  </qvl:header>
)"))) << e.LastError();
  // LM here is the register for the last date, not the command code of the same spelling. The day
  // of the month is padded to two places, hence the double blank.
  const std::vector<std::pair<const char16_t*, std::u16string>> expected = {{u"MN", u"VMC"},
                                                                            {u"VA", u" model "},
                                                                            {u"CN", u"ISO"},
                                                                            {u"CS", u"G"},
                                                                            {u"AU", u"me"},
                                                                            {u"CM", u"you"},
                                                                            {u"VB", u"note & more"},
                                                                            {u"FV", u"2.1"},
                                                                            {u"CR", u"Wed Jan  2 02:03:55 1980"},
                                                                            {u"LM", u"Fri Jan  1 00:00:00 2100"}};
  for (const auto& [id, text] : expected) EXPECT_EQ(e.Register(id).GetString(0), text) << qvtext::Utf16ToUtf8(id);
}

// The history and version elements are required but their attributes are not: a missing date reads
// as 0 and so shows the first second of 1970, not an empty text.
TEST(OptfileHeader, AbsentAttributesGiveEmptyTextsAndSecondZero) {
  qvtest::UtcZone utc;
  qvtest::OptfileEngine e;
  ASSERT_TRUE(e.Read(File("<qvl:header><qvl:history/><qvl:version/></qvl:header>"))) << e.LastError();
  EXPECT_EQ(e.Register(u"MN").GetString(0), u"");
  EXPECT_EQ(e.Register(u"FV").GetString(0), u"");
  EXPECT_EQ(e.Register(u"CR").GetString(0), u"Thu Jan  1 00:00:00 1970");
}

// The three headers lack the history, the version and both.
TEST(OptfileHeader, MissingElementsAreRefused) {
  for (const char* header : {"<qvl:header><qvl:version/></qvl:header>",
                             "<qvl:header><qvl:history mtool=\"M\"/></qvl:header>", "<qvl:header/>"}) {
    qvtest::OptfileEngine e;
    const auto report = e.ReadFailing(File(header), corOptfileMessage::kElementMissing);
    EXPECT_EQ(report.flagOrKind, 1) << header;
  }
  // Without a header the script is not read either.
  qvtest::OptfileEngine e;
  // The history is read before the version, so its texts are already in the registers when the
  // missing version ends the read. The script comes after the header, so its language is still
  // empty.
  e.ReadFailing(File("<qvl:header><qvl:history mtool=\"M\"/></qvl:header>"), corOptfileMessage::kElementMissing);
  EXPECT_EQ(e.Register(u"MN").GetString(0), u"M");
  EXPECT_EQ(e.scriptLanguage, u"");
}

// --- Script

TEST(OptfileScript, LanguageAndCleanedTextAreStored) {
  qvtest::OptfileEngine e;
  // Covers both script steps in one read. The line comment goes but its line break stays, the
  // block comment leaves the blank before it, and the command marker is resolved inside a string
  // literal as well as the register marker outside one.
  ASSERT_TRUE(e.Read(ScriptFile("JScript", "function f() { // note\n  return \"%br(LM)%\" + %pr(X)%; /* gone */\n}")))
      << e.LastError();
  EXPECT_EQ(e.scriptLanguage, u"JScript");
  EXPECT_EQ(e.scriptText, u"function f() { \n  return \"LM\" + X; \n}");
  EXPECT_EQ(e.access, corOptfileReader::kNone);
}

TEST(OptfileScript, BlanksAreKept) {
  qvtest::OptfileEngine e;
  // The script is plain element text here, not CDATA, so that blanks at the edges of ordinary XML
  // text are covered too.
  ASSERT_TRUE(e.Read(File("<qvl:script language=\"VBScript\">  x = 1  </qvl:script>"))) << e.LastError();
  EXPECT_EQ(e.scriptText, u"  x = 1  ");
}

struct ScriptErrorCase {
  const char* name;
  const char* script;
  int number;
};

class OptfileScriptErrors : public testing::TestWithParam<ScriptErrorCase> {};

// The marker errors must come out of a whole read with their own numbers, not be replaced by an
// error of the reader.
TEST_P(OptfileScriptErrors, EndTheRead) {
  qvtest::OptfileEngine e;
  const auto report = e.ReadFailing(ScriptFile("JScript", GetParam().script), GetParam().number);
  EXPECT_EQ(report.flagOrKind, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptfileScriptErrors,
                         testing::Values(ScriptErrorCase{"EmptyCommandName", "a(\"%br()%\");", 58},
                                         ScriptErrorCase{"UnclosedRegister", "x = %pr(X;", 58},
                                         ScriptErrorCase{"UnrecognisedCommand", "a(\"%b(XX)%\");", 10},
                                         ScriptErrorCase{"UnrecognisedRegister", "x = %p(QQ)%;", 11}),
                         [](const auto& info) { return info.param.name; });

TEST(OptfileScript, MissingScriptIsRefused) {
  qvtest::OptfileEngine e;
  std::string text = qvtest::OptionFileText(qvtest::BaseConfiguration());
  const std::string script = "<qvl:script language=\"JScript\"/>";
  // The default file carries an empty script element, which is cut out by its exact spelling. If
  // the helper wrote it differently, find would give npos and erase would throw std::out_of_range,
  // so the test cannot pass on an unchanged file.
  text.erase(text.find(script), script.size());
  const auto report = e.ReadFailing(text, corOptfileMessage::kElementMissing);
  // The message's one argument must tell which element is missing.
  ASSERT_EQ(report.args.size(), 1u);
  EXPECT_NE(report.args[0].find(u"qvl:script"), std::u16string::npos);
}

// The access is the level expected after the whole read, when comments and markers are already
// gone from the script.
struct FileAccessCase {
  const char* name;
  const char* language;
  const char* script;
  corOptfileReader::XmlAccess access;
};

class OptfileAccess : public testing::TestWithParam<FileAccessCase> {};

TEST_P(OptfileAccess, FollowsWhatTheScriptUses) {
  qvtest::OptfileEngine e;
  ASSERT_TRUE(e.Read(ScriptFile(GetParam().language, GetParam().script))) << e.LastError();
  EXPECT_EQ(e.access, GetParam().access);
  // The same document read again gives the same answer.
  e.Reset();
  // Detection is given the reader's AccessLevel along with the script, so a second read on the
  // same reader would show a level left over from the first.
  ASSERT_TRUE(e.Read(ScriptFile(GetParam().language, GetParam().script))) << e.LastError();
  EXPECT_EQ(e.access, GetParam().access);
}

// The word node asks for full access and xml for simplified access, each as a whole word in lower
// case outside string literals; XML, xmlDoc and myxml do not count. Words are matched, not their
// meaning, so a variable called node is enough. Comment stripping decides some cases: the slashes
// in "a//b" are protected and core.xml after them counts, while those in 'a//b' cut off the rest
// of the line, core.node with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptfileAccess,
    testing::Values(FileAccessCase{"SlashesInADoubleQuotedString", "JScript", "s = \"a//b\"; t = core.xml.text;",
                                   corOptfileReader::kSimplified},
                    FileAccessCase{"SlashesInASingleQuotedString", "JScript", "s = 'a//b'; n = core.node;",
                                   corOptfileReader::kNone},
                    FileAccessCase{"XmlInCapitals", "JScript", "var XML = 1;", corOptfileReader::kNone},
                    FileAccessCase{"XmlDoc", "JScript", "var xmlDoc = core.load();", corOptfileReader::kNone},
                    FileAccessCase{"Myxml", "JScript", "myxml = 1;", corOptfileReader::kNone},
                    FileAccessCase{"XmlMethodCall", "JScript", "var l = core.xml.selectNodes(\"/PROGRAM/LT\");",
                                   corOptfileReader::kSimplified},
                    FileAccessCase{"NodeInAString", "JScript", "s = \"node\";", corOptfileReader::kNone},
                    FileAccessCase{"NodeVariable", "JScript", "var node = 1;", corOptfileReader::kFull},
                    FileAccessCase{"CommentedUse", "JScript", "// core.node\n/* core.xml */", corOptfileReader::kNone},
                    FileAccessCase{"VBScriptBraceComment", "VBScript", "{ node\n xml }\nx = 1",
                                   corOptfileReader::kNone},
                    FileAccessCase{"VBScriptUse", "VBScript", "Set n = core.node", corOptfileReader::kFull}),
    [](const auto& info) { return info.param.name; });

}  // namespace
