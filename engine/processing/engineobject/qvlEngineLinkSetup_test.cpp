// What a run takes over from before it: the option file, parameters set
// from outside, the script; and the stream input's own rules.
#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"

namespace {

using qvcom::S_OK;
using Strings = std::vector<std::string>;

class EngineSetupTest : public qvtest::EngineRunFixture {
 protected:
  std::string LastText() {
    Bstr text;
    engine->get_LastMsgText(&text);
    return text.ToUtf8();
  }
};

TEST_F(EngineSetupTest, TheExampleOptionFileLoadsWithoutReportAndNeedsNoXmlAccess) {
  // The reader configures the linked transformer (the fixture links one).
  const auto document = qvxml::MakeDocumentObject(qvtest::ExampleOptionFile());
  std::int32_t access = -1;
  EXPECT_EQ(engine->SetOptionFile(document.Get(), &access), S_OK);
  EXPECT_EQ(access, 3);
  EXPECT_EQ(LastText(), "");
  EXPECT_EQ(engine->GetEngineState(), qvlEngineLink::kOpenForModification);
  EXPECT_TRUE(events->Summary().empty());
}

TEST_F(EngineSetupTest, AnythingButADocumentIsRefusedWith65) {
  auto stream = qvcom::MakeObject<qvcom::MemoryStream>("<x/>");
  for (qvcom::IUnknown* argument :
       {static_cast<qvcom::IUnknown*>(nullptr), static_cast<qvcom::IUnknown*>(stream.Get())}) {
    events->ClearEvents();
    std::int32_t access = -1;
    // Error 65 under "Option file reading error": 0x1000 | 65.
    EXPECT_EQ(engine->SetOptionFile(argument, &access), qvcom::MakeResult(0x80041041u));
    EXPECT_EQ(LastText(), "Option file reading error!\nWrong pointer to XML-node");
    EXPECT_EQ(events->Summary(), (Strings{"OnError(-4161)", "OnCompleted(0,0,-4161)"}));
  }
}

TEST_F(EngineSetupTest, ValuesSetFromOutsideGoToTheNextRunInOrderAndOnlyToIt) {
  std::int32_t stored = 0;
  EXPECT_EQ(engine->SetParamExternally(Bstr(u"Y"), Bstr(u"5"), &stored), S_OK);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(engine->SetParamExternally(Bstr(u"Y"), Bstr(u"6"), &stored), S_OK);
  AddBlocks();
  ASSERT_EQ(RunStream(u"<PROGRAM><LM><X>1</X></LM></PROGRAM>"), S_OK);
  EXPECT_EQ(ReadFile(), "G11.06.0");
  AddBlocks();
  ASSERT_EQ(RunStream(u"<PROGRAM><LM><X>1</X></LM></PROGRAM>"), S_OK);
  EXPECT_EQ(ReadFile(), "G11.00");
}

TEST_F(EngineSetupTest, AStreamWithoutCommandTotalCompletesWithATotalOf0) {
  AddBlocks();
  ASSERT_EQ(RunStream(u"<ANY name='x'><LM><X>1</X></LM><LM/></ANY>"), S_OK);
  // The cut before any feed rate warns (16, "Warning": 0x4000 | 16).
  EXPECT_EQ(events->Summary(), (Strings{"OnMessage(18433)", "OnMessage(16400)", "OnCompleted(2,0,0)"}));
}

TEST_F(EngineSetupTest, AFedRunRefusedBecauseOfARunningWorkerLeavesThatRunAlone) {
  // The engine is marked running as a worker run marks it.
  engine->BeginRun();
  IQVLEngineProcessing& fed = *engine;
  EXPECT_EQ(fed.StartProcessing(u"p", u"MM", 0), qvcom::MakeResult(0x80040023u));
  fed.AbortProcessing();
  std::int32_t busy = 0;
  engine->get_IsBusy(&busy);
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(engine->GetEngineState(), qvlEngineLink::kProcessing);
  engine->EndRun();
}

}  // namespace
