// Runs with the option file's script: advanced functions answering their
// commands, registers read and set, the program model, and script errors as
// the clients hear of them.
#include <gtest/gtest.h>

#include "compat/text/unicode.h"

#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"

namespace {

using qvcom::S_OK;
using Strings = std::vector<std::string>;

const std::u16string& kProgram = qvtest::kSmallProgram;
const std::string& kPlainRun = qvtest::kSmallProgramNc;

class EngineScriptRunTest : public qvtest::EngineRunFixture {
 protected:
  void SetUp() override {
    EngineRunFixture::SetUp();
    engine->SetLocale(locale.Get(), 1);
  }
  // The blocks of the program, the script and the commands it answers, as
  // the option-file reader leaves them.
  void Load(const char16_t* script, std::initializer_list<std::pair<const char16_t*, const char16_t*>> answers = {},
            const char16_t* language = u"JScript") {
    AddBlocks();
    engine->ScriptLanguage = language;
    engine->ScriptText = script;
    for (const auto& [code, function] : answers) engine->BlockMap->GetOrCreateBlock(code)->AdvancedFunction = function;
  }
  std::string ErrorText() const { return events->LastText(kEventOnError); }

  qvcom::ComPtr<qvtest::RecordingLocale> locale = qvcom::MakeObject<qvtest::RecordingLocale>();
};

TEST_F(EngineScriptRunTest, AdvancedFunctionsAnswerTheirCommandsWithRegistersReadAndSet) {
  Load(
      u"function Tool() { SetParam('Z', GetParam('Z') * 2); return StandardResponse(); }\n"
      u"function Move() { return '\\r\\nL' + core.GetParam('Z'); }",
      {{u"LF", u"Tool"}, {u"LM", u"Move"}});
  EXPECT_EQ(RunDocument(kProgram), S_OK) << ErrorText();
  const std::string file = ReadFile();
  EXPECT_NE(file.find("T6.0\r\n(PATH)"), std::string::npos) << file;
  EXPECT_NE(file.find("T8.0"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nL6\r\nL6\r\n(PATH)"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nL8\r\nM30"), std::string::npos) << file;
}

// The script holds the engine as its "core": kept after a run, it would
// keep the engine alive for good. Every road ends its run without it.
TEST_F(EngineScriptRunTest, EveryRoadReleasesTheScriptAtTheEndOfItsRun) {
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE(road);
    Load(u"function Move() { return StandardResponse(); }", {{u"LM", u"Move"}});
    const qvcom::HRESULT hr = road == 0 ? RunDocument(kProgram) : road == 1 ? RunStream(kProgram) : RunFed(kProgram);
    EXPECT_EQ(hr, S_OK) << ErrorText();
    EXPECT_EQ(engine->SharedData.ScriptDispatch.get(), nullptr);
  }
}

// A toolpath with no MS after it is written at the program's end; its
// blocks and the program end still answer through the script, which may ask
// for command texts then. (The fed road had closed the run first, and the
// script's call failed with "open for modification".)
TEST_F(EngineScriptRunTest, AStartSectionWrittenAtTheEndStillAnswersThroughTheScript) {
  const std::u16string noMoves = u"<PROGRAM name='p'><PS/><LF><Z>2</Z></LF><PE/></PROGRAM>";
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE(road);
    Load(u"function Tool() { return StandardResponse('LF'); }\nfunction End() { return StandardResponse(); }",
         {{u"LF", u"Tool"}, {u"PE", u"End"}});
    const qvcom::HRESULT hr = road == 0 ? RunDocument(noMoves) : road == 1 ? RunStream(noMoves) : RunFed(noMoves);
    EXPECT_EQ(hr, S_OK) << ErrorText();
    EXPECT_EQ(ReadFile(), "%\r\nT2.0\r\nM30");
  }
}

// What a script stores in registers is held outside its bounded heap, in
// every register it names: a text of 64 Mi characters copied into each text
// register took gigabytes. A text past 65,536 characters is refused, with
// its own message; one at that length is stored.
TEST_F(EngineScriptRunTest, ATextTooLongForAParameterIsRefused) {
  struct Case {
    const char16_t* length;
    const char* expected;  // the NC text, or the start of the error
  } const cases[] = {
      {u"65536", "\r\n(65536 65536)"},
      {u"65537", "Script error!\nParameter '%pr(OI)%' cannot hold a text of more than 65536 characters"},
      {u"64 * 1024 * 1024", "Script error!\nParameter '%pr(OI)%' cannot hold a text of more than 65536 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.length));
    const std::u16string script =
        u"function Move() {\n"
        u"  var text = 'x';\n"
        u"  while (text.length * 2 <= " +
        std::u16string(c.length) +
        u") text += text;\n"
        u"  text += text.substr(0, " +
        c.length +
        u" - text.length);\n"
        u"  var names = 'OI PP ST SP TS TT PA TP PG MN VA CN CS QV FV AU UC CM CR LM VB VC SF NC WN WI PC DN'.split(' "
        u"');\n"
        u"  for (var i = 0; i < names.length; ++i) SetParam(names[i], text);\n"
        u"  return '\\r\\n(' + GetParam('OI').length + ' ' + GetParam('DN').length + ')';\n"
        u"}";
    Load(script.c_str(), {{u"LM", u"Move"}});
    const qvcom::HRESULT hr = RunStream(kProgram);
    if (c.expected[0] == '\r') {
      EXPECT_EQ(hr, S_OK) << ErrorText();
      EXPECT_NE(ReadFile().find(c.expected), std::string::npos);
    } else {
      EXPECT_NE(hr, S_OK);
      EXPECT_EQ(ErrorText().rfind(c.expected, 0), 0u) << ErrorText();
    }
  }
}

// What a script makes the engine keep or pass on outside its heap has a
// bound of its own: a warning's or error's text, a label's text, and the
// label table in all (40,000 labels of 60,000 characters took 4.6 GB, one
// warning of 64 Mi characters 1.59 GB). Tool and block numbers count.
TEST_F(EngineScriptRunTest, WhatTheScriptHandsTheEngineIsBounded) {
  const std::u16string longText =
      u"var text = 'x'; while (text.length < 65537) text += text; text = text.substr(0, 65537);\n";
  struct Case {
    const char* what;
    std::u16string body;   // of the move's function
    const char* expected;  // the NC text, or the start of the error
  } const cases[] = {
      {"a warning at the bound", u"UserWarning(text.substr(1)); return '\\r\\nW';", "\r\nW"},
      {"a warning too long", u"UserWarning(text); return '';",
       "Script error!\nFunction 'UserWarning()' cannot take a text of more than 65536 characters"},
      {"an error too long", u"UserError(text); return '';",
       "Script error!\nFunction 'UserError()' cannot take a text of more than 65536 characters"},
      {"a label too long", u"SetLabelValue('L', text); return '';",
       "Script error!\nFunction 'SetLabelValue()' cannot take a text of more than 65536 characters"},
      {"labels replaced in place",
       u"for (var i = 0; i < 1000; ++i) SetLabelValue('L', text.substr(1)); return '\\r\\nL';", "\r\nL"},
      {"labels past the table's bound",
       u"for (var i = 0; i < 40000; ++i) SetLabelValue('L' + i, text.substr(5537)); return '';",
       "Script error!\nThe labels set by the script cannot hold more than 16777216 characters in all"},
      {"a tool number with a fraction", u"SetParam('TN', 2.7); return '';",
       "Script error!\nParameter %pr(TN)% takes whole numbers only, not 2.7"},
      {"a block number with a fraction", u"SetParam('N', 25.5); return '';",
       "Script error!\nParameter %pr(N)% takes whole numbers only, not 25.5"},
      {"registers made for unknown ids, without end",
       u"for (var i = 0; i < 100000; ++i) IsUpdated('R' + i); return '';",
       "Error!\nFunction 'IsUpdated()' cannot make parameter %pr(R"},
      {"whole tool and block numbers", u"SetParam('TN', 3); SetParam('N', 20.0); return '\\r\\nT' + GetParam('TN');",
       "\r\nT3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string script = u"function Move() {\n" + longText + c.body + u"\n}";
    ASSERT_EQ(engine->SetNCFileExplicit(Bstr(Path("part.tap"))), S_OK);
    Load(script.c_str(), {{u"LM", u"Move"}});
    const qvcom::HRESULT hr = RunStream(kProgram);
    if (c.expected[0] == '\r') {
      EXPECT_EQ(hr, S_OK) << ErrorText();
      EXPECT_NE(ReadFile().find(c.expected), std::string::npos) << ReadFile();
    } else {
      EXPECT_NE(hr, S_OK);
      EXPECT_EQ(ErrorText().rfind(c.expected, 0), 0u) << ErrorText();
    }
  }
}

// A failure inside a nested AdvancedResponse that the script catches ends
// the commands that the call ran: the next response of that command is no
// "Cyclical nesting".
TEST_F(EngineScriptRunTest, ACaughtFailureOfANestedResponseLeavesNoCommandRunning) {
  for (int road = 0; road < 2; ++road) {
    SCOPED_TRACE(road);
    Load(
        u"var nested = false;\n"
        u"function Tool() {\n"
        u"  nested = true;\n"
        u"  try { AdvancedResponse('LM'); } catch (e) {}\n"
        u"  nested = false;\n"
        u"  return StandardResponse();\n"
        u"}\n"
        u"function Move() { if (nested) GetParam('NO_SUCH'); return StandardResponse(); }",
        {{u"LF", u"Tool"}, {u"LM", u"Move"}});
    EXPECT_EQ(road == 0 ? RunDocument(kProgram) : RunStream(kProgram), S_OK) << ErrorText();
    EXPECT_EQ(ReadFile(), kPlainRun);
  }
}

TEST_F(EngineScriptRunTest, TheScriptReadsTheCommandNodeOrTheModelDocument) {
  Load(u"function Move() { return '\\r\\n(' + node.nodeName + ' ' + node.firstChild.text + ')'; }", {{u"LM", u"Move"}});
  EXPECT_EQ(RunDocument(kProgram), S_OK) << ErrorText();
  EXPECT_NE(ReadFile().find("\r\n(LM 10)\r\n(LM 11)\r\n(PATH)"), std::string::npos) << ReadFile();

  Load(u"function Start() { return '%' + xml.documentElement.getAttribute('name'); }", {{u"PS", u"Start"}});
  EXPECT_EQ(RunStream(kProgram), S_OK) << ErrorText();
  EXPECT_EQ(ReadFile().rfind("%part\r\nT3.0", 0), 0u) << ReadFile();
}

TEST_F(EngineScriptRunTest, TheNodeNeedsTheDocumentRoad) {
  Load(u"function Move() { return node.nodeName; }", {{u"LM", u"Move"}});
  EXPECT_NE(RunStream(kProgram), S_OK);
  EXPECT_EQ(result, utlInfoOutput::kScriptError << 11 | 93);
  EXPECT_EQ(
      ErrorText().rfind("Script error!\nCannot use 'node' object in advanced script. Enable access to XML model at "
                        "run-time",
                        0),
      0u)
      << ErrorText();
  EXPECT_NE(ErrorText().find("Script location: line 1, col 1."), std::string::npos) << ErrorText();
}

TEST_F(EngineScriptRunTest, AnErrorInAnAdvancedFunctionFailsTheRunWithItsPlace) {
  Load(u"var tools = 0;\nfunction Move() {\n  throw new Error('no tool');\n}", {{u"LM", u"Move"}});
  EXPECT_NE(RunDocument(kProgram), S_OK);
  const std::int32_t code = utlInfoOutput::kScriptError << 11 | 111;
  EXPECT_EQ(result, code);
  EXPECT_EQ(ErrorText(),
            "Script error!\nno tool\nCommands: %br(LM)%\nScript location: line 3, col 1.\n"
            "Script source:   throw new Error('no tool');");
  const std::string completed = events->Summary().back();
  EXPECT_EQ(completed.substr(completed.size() - 7), "," + std::to_string(code) + ")") << completed;
}

// The whole program is written, and marked: the run had an error.
TEST_F(EngineScriptRunTest, ASyntaxErrorIsReportedAndTheRunGoesOn) {
  Load(u"var a = 1;\nfunction Move( {\n}");
  RunDocument(kProgram);
  EXPECT_NE(ErrorText().find("Script location: line 2, col 1.\nScript source: function Move( {"), std::string::npos)
      << ErrorText();
  EXPECT_FALSE(Exists("part.tap"));
  EXPECT_EQ(ReadFile("part.err"), "[ This file has been processed with errors!!! ]\r\n" + kPlainRun);
}

TEST_F(EngineScriptRunTest, LanguagesWithoutAnEngineRunOnlyABlankScript) {
  Load(u"\r\n  \r\n", {}, u"VBScript");
  EXPECT_EQ(RunDocument(kProgram), S_OK) << ErrorText();
  EXPECT_EQ(ReadFile(), kPlainRun);

  Load(u"Function Move()\r\nEnd Function", {}, u"VBScript");
  EXPECT_NE(RunDocument(kProgram), S_OK);
  EXPECT_EQ(result, -34);
  EXPECT_EQ(ErrorText(), "Error!\nWrong language identifier (VBScript)");
}

TEST_F(EngineScriptRunTest, AnAdvancedFunctionWithoutAScriptIsUnknown) {
  Load(u"", {{u"LM", u"Move"}});
  EXPECT_NE(RunDocument(kProgram), S_OK);
  EXPECT_EQ(result, utlInfoOutput::kScriptError << 11 | 94);
  EXPECT_EQ(ErrorText().rfind("Script error!\nUnknown advanced function (Move).", 0), 0u) << ErrorText();
}

}  // namespace
