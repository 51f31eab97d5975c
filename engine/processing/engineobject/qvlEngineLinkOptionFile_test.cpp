// Option files with scripts, loaded and run through the engine object as
// the clients do: the example machine with a script and a command that its
// script answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "compat/events/named_event.h"
#include "compat/text/numbers.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"
#include "engine/processing/optfile/testing/ScriptAnswers.h"

namespace {

using qvcom::S_OK;

const std::u16string kProgram =
    u"<PROGRAM name='part' units='MM' multiaxis='0' commtotal='6'>"
    u"<PS/><TP/><MS><X>0</X><Y>0</Y><Z>5</Z></MS>"
    u"<LM><X>10</X><Y>20</Y><Z>5</Z></LM><LM><X>11</X><Y>20</Y><Z>5</Z></LM><PE/></PROGRAM>";

void Replace(std::string& text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  ASSERT_NE(at, std::string::npos) << what;
  text.replace(at, what.size(), with);
}

class EngineOptionFileTest : public qvtest::EngineRunFixture {
 protected:
  void SetUp() override {
    EngineRunFixture::SetUp();
    engine->SetLocale(locale.Get(), 1);
    // Linked again, so the transformer gets the locale too.
    qvcom::Variant link(static_cast<qvcom::IDispatch*>(transformer.Get()));
    std::int32_t linked = 0;
    ASSERT_EQ(engine->SetMultiaxisTransformerPtr(&link, &linked), S_OK) << engine->LastMsgText().ToUtf8();
  }

  // The example option file with `script` (XML-escaped) in `language`, its
  // commands answered only by functions that script defines, and
  // LM answered by the script's Move when `moveAnswers`.
  std::int32_t Load(const std::string& script, bool moveAnswers = true, const std::string& language = "JScript") {
    std::string text = qvtest::ExampleOptionFileText();
    // The example's own script section gives way to this one.
    const std::size_t start = text.find("<qvl:script ");
    const std::size_t end = text.find("</qvl:script>");
    EXPECT_TRUE(start != std::string::npos && end != std::string::npos) << "the example has no script section";
    if (start != std::string::npos && end != std::string::npos)
      text.replace(start, end - start, "<qvl:script language=\"" + language + "\">" + script);
    text = qvtest::WithoutAnswersMissingFrom(text, script);
    if (moveAnswers) Replace(text, "<qvl:command id=\"LM\">", "<qvl:command id=\"LM\" advResponse=\"Move\">");
    qvxml::Document document;
    EXPECT_TRUE(document.LoadBytes(text));
    EXPECT_EQ(document.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), S_OK);
    std::int32_t access = -1;
    EXPECT_EQ(engine->SetOptionFile(qvxml::MakeDocumentObject(document).Get(), &access), S_OK)
        << engine->LastMsgText().ToUtf8();
    return access;
  }
  std::string ErrorText() const { return events->LastText(kEventOnError); }

  qvcom::ComPtr<qvtest::RecordingLocale> locale = qvcom::MakeObject<qvtest::RecordingLocale>();
};

TEST_F(EngineOptionFileTest, AnAdvancedFunctionAnswersWithTheModelsNodeAndTheStandardResponse) {
  EXPECT_EQ(Load("function Move() {\n"
                 "  return '\\r\\n(MOVE ' + node.nodeName + ' ' + node.firstChild.text + ')' + StandardResponse();\n"
                 "}"),
            0);
  EXPECT_EQ(RunDocument(kProgram), S_OK) << ErrorText();
  const std::string file = ReadFile();
  // The program's first move is the post's way onto it (BR), from where
  // the machine stands: LM answers the move after it.
  EXPECT_NE(file.find("(MOVE LM 11)\r\nN"), std::string::npos) << file;
}

// A client may give the option file again before a run (an edited copy):
// the second read starts from a reset state as the first did, instead of
// failing with "Impossible to define format twice".
TEST_F(EngineOptionFileTest, AnOptionFileGivenTwiceIsReadTwice) {
  Load("function Move() { return '\\r\\n(ONE)' + StandardResponse(); }");
  Load("function Move() { return '\\r\\n(TWO)' + StandardResponse(); }");
  EXPECT_EQ(RunDocument(kProgram), S_OK) << ErrorText();
  const std::string file = ReadFile();
  EXPECT_EQ(file.find("(ONE)"), std::string::npos) << file;
  EXPECT_NE(file.find("(TWO)"), std::string::npos) << file;
}

TEST_F(EngineOptionFileTest, AScriptReadingTheModelDocumentNeedsSimplifiedAccess) {
  EXPECT_EQ(Load("function Move() { return '\\r\\n(' + xml.documentElement.getAttribute('name') + ')'; }"), 1);
  EXPECT_EQ(RunStream(kProgram), S_OK) << ErrorText();
  // The second move's LM (the first is the program's way onto it).
  EXPECT_NE(ReadFile().find("\r\n(part)\r\n"), std::string::npos) << ReadFile();
}

TEST_F(EngineOptionFileTest, ARuntimeErrorFailsTheRunWithItsTextAndPlace) {
  Load("function Move() {\n  return GetParam('NOPE');\n}");
  EXPECT_NE(RunDocument(kProgram), S_OK);
  // The block files what goes wrong in its advanced function as a script error.
  EXPECT_EQ(result, utlInfoOutput::kScriptError << 11 | 90);
  EXPECT_EQ(ErrorText().rfind(
                "Script error!\nFunction 'GetParam()' refers to parameter '%pr(NOPE)%' which does not exist.", 0),
            0u)
      << ErrorText();
  EXPECT_NE(ErrorText().find("Script location: line 2, col 1.\nScript source:   return GetParam('NOPE');"),
            std::string::npos)
      << ErrorText();
  EXPECT_TRUE(Exists("part.err")) << "a failed run's file is marked";
}

TEST_F(EngineOptionFileTest, ASyntaxErrorIsReportedWithItsPlace) {
  Load("var a = 1;\nvar b = ;", false);
  RunDocument(kProgram);
  EXPECT_NE(ErrorText().find("Script location: line 2, col 1.\nScript source: var b = ;"), std::string::npos)
      << ErrorText();
}

TEST_F(EngineOptionFileTest, ABlankVBScriptSectionRuns) {
  Load("\n  \n", false, "VBScript");
  EXPECT_EQ(RunDocument(kProgram), S_OK) << ErrorText();
  EXPECT_NE(ReadFile().find("G17 G40 G49 G80 G90"), std::string::npos) << ReadFile();
}

// What one run leaves in the engine is gone once the option file is read
// again: the next run writes, byte for byte, what the engine's first run
// wrote, on every road, after a run that ended well or failed, whatever the
// script or the client set in or after it. (The fuzz targets read the option
// file before each input and rely on this.)
TEST_F(EngineOptionFileTest, AnOptionFileReadAgainWipesOutWhatTheRunBeforeChanged) {
  const std::string plain = "function Move() { return StandardResponse(); }";
  // Feed, block number, a register of no option file, and an update flag.
  const std::string changing =
      "function Move() { SetParam('F', 777); SetParam('N', 5000); SetUpdatedProperty('QQ', 1);"
      " SetUpdatedProperty('X', 0); return StandardResponse(); }";
  const std::string failing = "function Move() { SetParam('F', 777); SetParam('N', 5000); throw new Error('stop'); }";
  struct Case {
    const char* name;
    const std::string& script;  // of the run in between
    bool userParameter;         // a user parameter given before it
    bool clientSetsAfter;       // the client sets a register after it
    bool processStopAfter;      // another engine of the process stops its run after it
  };
  const Case cases[] = {
      {"script sets registers", changing, false, false, false},
      {"script sets registers and the run fails", failing, false, false, false},
      {"user parameter", plain, true, false, false},
      {"client sets a register after a failed run", failing, false, true, false},
      {"another engine stops after a failed run", failing, false, false, true},
  };
  auto processStop = qvsync::NamedEvent::Open(u"terminate_processing_" + qvtext::FormatIntU16(getpid()));
  ASSERT_TRUE(processStop);
  for (int road = 0; road < 3; ++road) {
    // A failed run renames its file: each run names it, as qvlBatch does.
    const auto run = [&] {
      EXPECT_EQ(engine->SetNCFileExplicit(qvcom::Bstr(Path("part.tap"))), S_OK);
      return road == 0 ? RunDocument(kProgram) : road == 1 ? RunStream(kProgram) : RunFed(kProgram);
    };
    Load(plain);
    ASSERT_EQ(run(), S_OK) << ErrorText();
    const std::string first = ReadFile();
    ASSERT_NE(first.find("F"), std::string::npos) << first;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", road " + std::to_string(road));
      Load(c.script);
      if (c.userParameter) {
        std::int32_t stored = 0;
        ASSERT_EQ(engine->SetParamExternally(qvcom::Bstr(u"F"), qvcom::Bstr(u"555"), &stored), S_OK);
      }
      EXPECT_EQ(run() == S_OK, &c.script != &failing) << ErrorText();
      if (c.clientSetsAfter) {
        std::int32_t set = 0;
        EXPECT_EQ(engine->SetParam(qvcom::Bstr(u"TP"), qvcom::Variant(qvcom::Bstr(u"ROUGH")), 1, &set), S_OK)
            << ErrorText();
      }
      if (c.processStopAfter) processStop->Set();
      Load(plain);
      EXPECT_EQ(run(), S_OK) << ErrorText();
      EXPECT_EQ(ReadFile(), first);
    }
  }
}

TEST_F(EngineOptionFileTest, AFormatPreviewEndsWhenAnOptionFileIsLoaded) {
  IqvlEngineLink::FormatPreviewSettings s;
  s.outputToTape = 1;
  s.width = 9;
  s.decimalSeparator = 1;
  s.metricDecimals = 3;
  s.imperialDecimals = 4;
  s.valueType = qvcom::Bstr(u"real");
  s.prefix = qvcom::Bstr(u"X");
  s.decimalSeparatorText = qvcom::Bstr(u".");
  s.exponentLetter = qvcom::Bstr(u"E");
  s.units = qvcom::Bstr(u"mm");
  std::int32_t code = -1;
  ASSERT_EQ(engine->FormatPreviewDefine(s, &code), S_OK);
  EXPECT_EQ(code, 0);
  qvcom::Bstr text;
  EXPECT_EQ(engine->FormatPreviewGet(qvcom::Bstr(u"12.5"), &text), S_OK);
  EXPECT_EQ(text, u"X12.5");
  Load("", false);
  EXPECT_TRUE(qvcom::Failed(engine->FormatPreviewGet(qvcom::Bstr(u"12.5"), &text)));
  EXPECT_EQ(engine->GetStoredCode(), -44);
}

}  // namespace
