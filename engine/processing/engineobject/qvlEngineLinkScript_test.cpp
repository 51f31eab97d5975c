// The engine as the option file's script meets it: "core" and its global
// members, failures that become script errors, and the client services
// called by name as the pages call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/xml/document_object.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/engineobject/qvlEngineLink.h"
#include "engine/processing/engineobject/testing/EngineEventRecorder.h"
#include "engine/processing/scripting/corScriptCalls.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::Variant;

// Works on an engine without a run: a script is created, its functions are called as blocks would
// call them, and then the error the engine stored is compared with the events that reached the
// client. The two differ on purpose, since a failure inside a block is stored but not fired.
class EngineScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Connected before any test acts, so an empty summary later proves that nothing was fired.
    events_->Connect(static_cast<IqvlEngineLink*>(engine_.Get()));
    // A locale that puts the arguments in, as a linked manager does.
    engine_->SetLocale(locale_.Get(), 1);
    engine_->RegisterMap->CreateRegister(u"udp_s", corRegisterMap::kPlain, corRegBase::kString, 0, 0);
    engine_->RegisterMap->CreateRegister(u"udp_n", corRegisterMap::kPlain, corRegBase::kInt, 0, 0);
  }
  // The script holds the engine as its core while the engine holds the script. Without this
  // release the two would keep each other alive after the test.
  void TearDown() override { engine_->ReleaseScript(); }

  // Creates the run's script; the stored code when that raised, else 0.
  std::int32_t Script(const char16_t* text, const char16_t* language = u"JScript") {
    // A zero means only that creation did not throw. A syntax error also gives 0 and has to be
    // read from the engine's stored code.
    try {
      engine_->CreateScriptEngine(language, text);
    } catch (const utlReportedError&) {
      return engine_->GetStoredCode();
    }
    return 0;
  }
  // Calls an advanced function as a block does, inside that block.
  corScriptCallResult Advanced(const char16_t* function, const char16_t* block = u"LM") {
    corScriptCalls* calls = engine_->SharedData.ScriptDispatch.get();
    // With no script there is nothing to call, so the test gets a failed code and an empty text
    // instead of a null access.
    if (!calls) return {qvcom::E_UNEXPECTED, false, {}};
    corInfoOutput& output = *engine_;
    // The pushed command makes the engine treat the call as being inside a block, which is where
    // the "Commands: %br(LM)%" line of the expected errors comes from. A failing script function
    // comes back as a code in the result, so the pop below is still reached and the next call
    // starts with no command left over.
    output.PushCommand(block, 1);
    corScriptCallResult result = calls->CallFunction(calls->FindFunction(function), {});
    output.PopCommand();
    return result;
  }
  std::u16string Stored() const { return engine_->LastMsgText(); }

  ComPtr<qvtest::RecordingLocale> locale_ = qvcom::MakeObject<qvtest::RecordingLocale>();
  ComPtr<qvlEngineLink> engine_ = qvcom::MakeObject<qvlEngineLink>();
  ComPtr<qvtest::EngineEventRecorder> events_ = qvcom::MakeObject<qvtest::EngineEventRecorder>();
};

TEST_F(EngineScriptTest, TheScriptSeesCoreAndItsMembersAsGlobalNames) {
  ASSERT_EQ(Script(u"function Output() {\n"
                   u"  var set = SetParam('udp_s', 'T1') + core.SetParam('udp_n', 42, 1);\n"
                   u"  return GetParam('udp_s') + '/' + core.GetParam('udp_n') + '/' + set + '/' + IsUpdated('udp_n')\n"
                   u"      + '/' + GetCoreProgID();\n"
                   u"}"),
            0);
  const corScriptCallResult result = Advanced(u"Output");
  EXPECT_EQ(result.code, qvcom::S_OK) << result.text.ToUtf8();
  // The 2 is a sum of numbers: each SetParam call returned 1, one called as a global name and one
  // through core. Had they returned texts, it would read 11.
  EXPECT_EQ(result.text, u"T1/42/2/1/qvlEngine.qvlEngineLink.1");
  EXPECT_TRUE(events_->Summary().empty());
}

TEST_F(EngineScriptTest, AFailedMethodInsideABlockKeepsItsErrorAndFiresNothing) {
  ASSERT_EQ(Script(u"function Read() {\n  return GetParam('QQ');\n}"), 0);
  const corScriptCallResult result = Advanced(u"Read");
  EXPECT_TRUE(qvcom::Failed(result.code));
  EXPECT_EQ(engine_->GetStoredCode(), 90);
  EXPECT_EQ(Stored(),
            u"Error!\nFunction 'GetParam()' refers to parameter '%pr(QQ)%' which does not exist.\n"
            u"Commands: %br(LM)%\nScript location: line 2, col 1.\nScript source:   return GetParam('QQ');");
  EXPECT_TRUE(events_->Summary().empty());
  // The failure was the script's to handle: the engine's state is as it
  // was, and block texts are still given (a script that catches the failure
  // goes on with them).
  EXPECT_EQ(engine_->GetEngineState(), qvlEngineLink::kProcessing);
  Bstr text;
  EXPECT_EQ(engine_->StandardResponse(Bstr(u""), &text), qvcom::S_OK);
}

// Its failure inside a block is the block's to report, once, with the
// script's place: fired at once as well, it reached the user twice.
TEST_F(EngineScriptTest, AdvancedResponseInsideABlockKeepsItsErrorAndFiresNothing) {
  ASSERT_EQ(Script(u"function Nested() { return AdvancedResponse('Q9'); }"), 0);
  EXPECT_TRUE(qvcom::Failed(Advanced(u"Nested").code));
  EXPECT_TRUE(events_->Summary().empty());
  EXPECT_EQ(engine_->GetStoredCode(), 91);
  EXPECT_EQ(Stored(),
            u"Error!\nFunction 'AdvancedResponse()' refers to command '%br(Q9)%' which does not exist.\n"
            u"Commands: %br(LM)%\nScript location: line 1, col 1.\nScript source: "
            u"function Nested() { return AdvancedResponse('Q9'); }");
}

TEST_F(EngineScriptTest, BlockTextsComeFromTheBlocksItemsOrTheirAdvancedFunction) {
  ASSERT_EQ(Script(u"function Tool() { return 'T' + StandardResponse() + ParseBlockRaw('SS') + ParseBlock('SS'); }"),
            0);
  // Only the literal T is left because all three block texts come back empty, without failing the
  // call.
  EXPECT_EQ(Advanced(u"Tool", u"TC").text, u"T");
}

TEST_F(EngineScriptTest, UserErrorsFailTheCallWithTheUsersText) {
  ASSERT_EQ(Script(u"function Check() { UserWarning('mind the clamp'); UserError('no coolant'); return 'x'; }"), 0);
  EXPECT_TRUE(qvcom::Failed(Advanced(u"Check").code));
  // The shift binds before the or, so the category sits above the low 11 bits and the message
  // number, 199, within them.
  EXPECT_EQ(engine_->GetStoredCode(), utlInfoOutput::kUserError << 11 | 199);
  EXPECT_EQ(Stored().rfind(u"User error!\nno coolant", 0), 0u);
  // Only the warning reaches the client at once. The error that follows it is stored and fails the
  // call, so it adds no second event.
  EXPECT_EQ(events_->Summary(), (std::vector<std::string>{"OnMessage(22535)"}));
}

TEST_F(EngineScriptTest, LanguagesAndScriptErrors) {
  // A blank script is accepted in a language that has no engine; the next line shows that real
  // text in it is refused.
  EXPECT_EQ(Script(u"  \r\n", u"VBScript"), 0);
  EXPECT_EQ(Script(u"Dim a", u"VBScript"), -34);
  EXPECT_EQ(Stored(), u"Error!\nWrong language identifier (VBScript)");
  engine_->Clear();
  EXPECT_EQ(Script(u"var a = 1;\nvar b = ;"), 0);
  // The code is negative here, where no block is running, while the failures inside a block above
  // store theirs as positive numbers, such as 90 and 91.
  EXPECT_EQ(engine_->GetStoredCode(), -(utlInfoOutput::kScriptError << 11 | 111));
  EXPECT_NE(Stored().find(u"Script location: line 2, col 1.\nScript source: var b = ;"), std::u16string::npos);
}

TEST_F(EngineScriptTest, TheModelNeedsAccessGivenAtRunTime) {
  ComPtr<qvcom::IDispatch> document;
  // Called from outside the script, the property fails in the same way, and the text is only
  // stored, with no event.
  EXPECT_EQ(engine_->get_xml(&document), qvcom::E_FAIL);
  EXPECT_EQ(Stored(), u"Error!\nCannot use 'xml' object in advanced script. Enable access to XML model at run-time");
  EXPECT_TRUE(events_->Summary().empty());

  engine_->ModelDocument.emplace();
  ASSERT_TRUE(engine_->ModelDocument->LoadXml(u"<PROGRAM><PS/></PROGRAM>"));
  ASSERT_EQ(Script(u"function Model() { return xml.documentElement.nodeName + xml.selectNodes('/PROGRAM/*').length; }"),
            0);
  // The node name and the count join as text: the root is PROGRAM and its one child element, PS,
  // makes the 1.
  EXPECT_EQ(Advanced(u"Model").text, u"PROGRAM1");
}

TEST_F(EngineScriptTest, FormatPreviewByName) {
  std::vector<Variant> args = {Variant(1),    Variant(0),   Variant(0),    Variant(0),    Variant(0),
                               Variant(0),    Variant(0),   Variant(0),    Variant(0),    Variant(0),
                               Variant(9),    Variant(1),   Variant(u"0"), Variant(3),    Variant(1.0),
                               Variant(u"0"), Variant(4),   Variant(1.0),  Variant(u"X"), Variant(u"real"),
                               Variant(u"X"), Variant(u""), Variant(u"."), Variant(u"e"), Variant(u"mm")};
  auto* link = static_cast<IqvlEngineLink*>(engine_.Get());
  Variant result;
  // A preview has to be defined before it can be asked for; until then the call fails with -44.
  EXPECT_TRUE(qvcom::Failed(qvcom::CallMethod(link, u"FormatPreviewGet", {Variant(u"1.5")}, &result)));
  EXPECT_EQ(engine_->GetStoredCode(), -44);
  ASSERT_EQ(qvcom::CallMethod(link, u"FormatPreviewDefine", args, &result), qvcom::S_OK);
  EXPECT_EQ(result.ToInt32(), 0);
  ASSERT_EQ(qvcom::CallMethod(link, u"FormatPreviewGet", {Variant(u"1.5")}, &result), qvcom::S_OK);
  EXPECT_EQ(result.ToBstr(), Bstr(u"X1.5"));

  // The type name is matched by case: "real" was accepted above and "Real" is refused. The message
  // counts parameters from zero, so its 19 is this same index.
  args[19] = Variant(u"Real");
  EXPECT_TRUE(qvcom::Failed(qvcom::CallMethod(link, u"FormatPreviewDefine", args, &result)));
  EXPECT_EQ(engine_->GetStoredCode(), -47);
  // Outside a block there is no caller to report the failure later, so this one is fired to the
  // client as an error event.
  EXPECT_EQ(events_->LastText(kEventOnError), "Error!\n19 parameter is invalid in method 'FormatPreviewDefine'");
}

TEST_F(EngineScriptTest, ClientServicesThatFailLeaveWhatTheyGuard) {
  // The output is read before and after the failing preview, to show that the failure leaves it as
  // it was.
  Bstr before;
  engine_->get_Output(&before);
  qvxml::Document model;
  ASSERT_TRUE(model.LoadXml(u"<TABLE id='none'/>"));
  EXPECT_EQ(engine_->PreviewTable(qvxml::MakeDocumentObject(model).Get()), qvcom::MakeResult(0xFFFFFFFFu));
  Bstr after;
  engine_->get_Output(&after);
  EXPECT_EQ(after, before);

  EXPECT_TRUE(qvcom::Failed(engine_->SetDeltaWorkplaneFile(Bstr(u"shift"))));
  EXPECT_EQ(engine_->GetStoredCode(), -80);
  // The failed call must not leave the engine in another state, or later changes to its setup
  // would be refused.
  EXPECT_EQ(engine_->GetEngineState(), qvlEngineLink::kOpenForModification);

  // Starting from -1 shows that the 0 was really written by the call, which succeeds even though
  // the answer it gives is 0.
  std::int32_t ok = -1;
  EXPECT_EQ(engine_->ResetMachineCoordinates(&ok), qvcom::S_OK);
  EXPECT_EQ(ok, 0);
}

}  // namespace
