/*
 * Drives the document writer with commands and parameters and compares the XML that results.
 * Layout reduces a document to one line of command and parameter names, so that the place of a
 * parameter shows in a plain string. The tests cover which command a target selects, what a cancel
 * withdraws, how values are written out and what a reset forgets. The last one turns to the cycle
 * codes that a writer inherits.
 */
#include "pathinput/trdXMLWriterDOM.h"

#include <gtest/gtest.h>

#include "pathinput/testing/AsciiRun.h"

namespace {

using qvcom::E_FAIL;
using qvcom::S_FALSE;
using qvcom::S_OK;

// "<code>(<parameter names>)" per command: "TP(A,B) LM(X)".
std::string Layout(const trdXMLWriterDOM& writer) {
  std::string out;
  for (const qvxml::Node command : writer.GetDocument().DocumentElement().ChildElements()) {
    out += (out.empty() ? "" : " ") + qvtext::Utf16ToUtf8(command.Name().View()) + "(";
    bool first = true;
    // A command without parameters still gets its parentheses, so PS() and PS(X) differ. Values
    // are left out and need their own test.
    for (const qvxml::Node parameter : command.ChildElements()) {
      out += (first ? "" : ",") + qvtext::Utf16ToUtf8(parameter.Name().View());
      first = false;
    }
    out += ")";
  }
  return out;
}

// One call on the writer. A parameter step must set both name and target, since a null pointer
// cannot become a string view; an empty target stands for the current command.
struct Step {
  const char16_t* command = nullptr;  // a command to start, or null for a parameter
  const char16_t* name = nullptr;
  const char16_t* target = nullptr;
};

TEST(trdXMLWriterDOM, TargetsPickTheLatestCommandOfTheirKind) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* layout;
  } const cases[] = {
      {"no target: the current command", {{u"PS"}, {u"LM"}, {nullptr, u"X", u""}}, "PS() LM(X)"},
      {"a target before its kind exists is dropped, and so is what follows",
       {{u"PS"}, {u"LM"}, {nullptr, u"A", u"TP"}, {nullptr, u"B", u""}, {u"LM"}, {nullptr, u"C", u""}},
       "PS() LM() LM(C)"},
      {"a target becomes the current command",
       {{u"PS"}, {u"TP"}, {u"MS"}, {u"LM"}, {nullptr, u"A", u"TP"}, {nullptr, u"B", u""}},
       "PS() TP(A,B) MS() LM()"},
      {"LF names the tool command that came last, an LT",
       {{u"PS"}, {u"LF"}, {u"LT"}, {u"LM"}, {nullptr, u"TI", u"LF"}},
       "PS() LF() LT(TI) LM()"},
      {"a cycle code names the last cycle command",
       {{u"PS"}, {u"CS"}, {u"CY"}, {nullptr, u"X", u"CD"}},
       "PS() CS(X) CY()"},
      {"PS is found after later commands", {{u"PS"}, {u"TP"}, {u"FR"}, {nullptr, u"XF", u"PS"}}, "PS(XF) TP() FR()"},
      {"another code is no target",
       {{u"PS"}, {u"FE"}, {nullptr, u"F", u"FE"}, {u"LM"}, {nullptr, u"X", u"ZZ"}},
       "PS() FE(F) LM(X)"},
  };
  for (const Case& c : cases) {
    trdXMLWriterDOM writer;
    for (const Step& step : c.steps) {
      // A dropped parameter answers S_OK as well, so the layout is what shows where it went or
      // that it is gone.
      if (step.command) EXPECT_EQ(writer.StartCommand(step.command), S_OK) << c.what;
      else
        EXPECT_EQ(writer.AddString(step.name, u"v", step.target), S_OK) << c.what;
    }
    EXPECT_EQ(Layout(writer), c.layout) << c.what;
  }
}

TEST(trdXMLWriterDOM, CancellingKeepsTheCommandsTargetsName) {
  trdXMLWriterDOM writer;
  EXPECT_EQ(writer.CancelCommand(), S_FALSE);  // nothing started
  writer.StartCommand(u"PS");
  writer.StartCommand(u"TP");
  EXPECT_EQ(writer.CancelCommand(), S_FALSE);
  writer.StartCommand(u"CC");
  EXPECT_EQ(writer.CancelCommand(), S_OK);
  writer.AddString(u"CU", u"lost", {});  // no current command after a cancel
  writer.StartCommand(u"FC");
  // The kept TP is still in the layout; the withdrawn CC and the CU written after it are not.
  EXPECT_EQ(Layout(writer), "PS() TP() FC()");
}

TEST(trdXMLWriterDOM, ValuesAreTypedOrCData) {
  trdXMLWriterDOM writer;
  writer.StartCommand(u"PS");
  // 0.1 has no exact double; the text expected below is the nearest double written to 20 decimals.
  EXPECT_EQ(writer.AddReal(u"X", 0.1, {}), S_OK);
  EXPECT_EQ(writer.AddInteger(u"DQ", -7, {}), S_OK);
  // The text variants keep their spelling: the exponent and the plus sign come out unchanged, with
  // the type r8 or i4 added.
  EXPECT_EQ(writer.AddRealText(u"F", u"-0.12345E+03", {}), S_OK);
  EXPECT_EQ(writer.AddIntegerText(u"SO", u"+5", {}), S_OK);
  EXPECT_EQ(writer.AddString(u"PG", u"A <b> & \"c\"", {}), S_OK);
  EXPECT_EQ(writer.AddTypedParameter(u"", u"1", kValueInteger, {}), E_FAIL);
  // The template carries name but not speed. The ampersand is escaped in the attribute, while the
  // one in PG stays bare inside its CDATA section.
  EXPECT_EQ(writer.SetRootAttribute(u"name", u"P&Q"), S_OK);
  EXPECT_EQ(writer.SetRootAttribute(u"speed", u"1"), E_FAIL);  // never added
  writer.EndProgram();
  EXPECT_EQ(qvtext::Utf16ToUtf8(writer.GetDocument().Xml().View()),
            "<PROGRAM xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" ver=\"\" commtotal=\"\" multiaxis=\"0\" "
            "units=\"\" name=\"P&amp;Q\">  <PS><X dt:dt=\"r8\">0.10000000000000000555</X>"
            "<DQ dt:dt=\"i4\">-7</DQ><F dt:dt=\"r8\">-0.12345E+03</F><SO dt:dt=\"i4\">+5</SO>"
            "<PG><![CDATA[A <b> & \"c\"]]></PG></PS></PROGRAM>\n");
  // The engine reads the text as written.
  EXPECT_EQ(trdtest::TextAt(writer.GetDocument(), u"/PROGRAM/PS/PG"), "A <b> & \"c\"");
}

TEST(trdXMLWriterDOM, ResetStartsANewDocument) {
  trdXMLWriterDOM writer;
  writer.StartCommand(u"PS");
  const qvxml::Document first = writer.GetDocument();
  // Reset must also forget the commands that targets refer to, or the PS named below would still
  // resolve into the old document.
  writer.Reset();
  EXPECT_FALSE(writer.GetDocument() == first);
  EXPECT_EQ(Layout(writer), "");
  EXPECT_EQ(writer.AddString(u"A", u"b", u"PS"), S_OK);  // no PS any more: dropped
  EXPECT_EQ(Layout(writer), "");
}

TEST(trdXMLWriterData, CycleCodesAreTheTwentyThreeCycleCommands) {
  trdXMLWriterDOM writer;
  // A set holds distinct codes, so its size and the lookup of each member together tie it to
  // IsCycleCode.
  EXPECT_EQ(writer.cycleCodes.size(), 23u);
  for (const utlBstring& code : writer.cycleCodes) EXPECT_TRUE(trdXMLWriterData::IsCycleCode(code));
  // Near misses: too short, too long, lower case and empty, and also CY, EY and SY. This is why a
  // CD target passes over CY and picks CS in the layout test.
  for (const char16_t* code : {u"CY", u"EY", u"SY", u"C", u"CDX", u"cd", u""})
    EXPECT_FALSE(trdXMLWriterData::IsCycleCode(code)) << qvtext::Utf16ToUtf8(code);
}

}  // namespace
