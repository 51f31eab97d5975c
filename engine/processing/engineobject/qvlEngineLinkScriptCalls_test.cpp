// The option file's script calling engine members that load, name or run
// something, or that fail: the call fails in the script (which may catch
// it), nothing is cleaned up under the running script, and the error
// reaches the client once. Also scripts that must be stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "compat/script/script_engine.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/temp_folder.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"

namespace {

using qvcom::S_OK;

const std::u16string& kProgram = qvtest::kSmallProgram;

// Calls that must fail when the run's own script makes them.
struct FailingCall {
  const char* name;
  const char16_t* call;
  const char* message;
  // What the call may fail with in the global code, where the document
  // road's model is not there yet (its `xml` fails first).
  const char* inGlobalCode = nullptr;
};
constexpr const char* kRunning = "Postprocessing is already running";
constexpr const char* kNoModel = "Cannot use 'xml' object";
const FailingCall kFailingCalls[] = {
    {"transformer null", u"SetMultiaxisTransformerPtr(null)", kRunning},
    {"transformer core", u"SetMultiaxisTransformerPtr(core)", kRunning},
    {"option file null", u"SetOptionFile(null)", kRunning},
    {"option file model", u"SetOptionFile(xml)", kRunning, kNoModel},
    {"process model", u"ProcessFile(xml, 0)", kRunning, kNoModel},
    {"delta document null", u"SetDeltaWorkplaneDocument(null)", kRunning},
    {"delta file", u"SetDeltaWorkplaneFile('a.txt')", kRunning},
    {"delta file found", u"SetDeltaWorkplaneFile('part.mat')", kRunning},
    {"output name", u"SetNCFileExplicit('elsewhere.tap')", kRunning},
    {"table preview", u"PreviewTable('nope')", kRunning},
    {"parameters from outside", u"SetParamExternally('X', '1')", kRunning},
    {"processing mode", u"core.ProcessingMode = 'debug'", kRunning},
};

enum Road { kDocument, kStream, kFed };
constexpr Road kRoads[] = {kDocument, kStream, kFed};
const char* RoadName(Road road) { return road == kDocument ? "document" : road == kStream ? "stream" : "fed"; }

class EngineScriptCallsTest : public qvtest::EngineRunFixture {
 protected:
  void SetUp() override {
    EngineRunFixture::SetUp();
    engine->SetLocale(locale.Get(), 1);
  }
  void Load(const std::u16string& script) {
    AddBlocks();
    engine->ScriptLanguage = u"JScript";
    engine->ScriptText = script;
    engine->BlockMap->GetOrCreateBlock(u"LM")->AdvancedFunction = u"Move";
  }
  qvcom::HRESULT Run(Road road) {
    events->ClearEvents();
    switch (road) {
      case kDocument: return RunDocument(kProgram);
      case kStream: return RunStream(kProgram);
      case kFed: return RunFed(kProgram);
    }
    return qvcom::E_UNEXPECTED;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const auto& event : events->Events())
      if (event.id == kEventOnError)
        for (const auto& arg : event.args)
          if (arg.Type() == qvcom::VT_BSTR) texts.push_back(arg.ToBstr().ToUtf8());
    return texts;
  }
  qvcom::ComPtr<qvtest::RecordingLocale> locale = qvcom::MakeObject<qvtest::RecordingLocale>();

  void RemoveOutputs() {
    std::filesystem::remove(folder.Path() / "part.tap");
    std::filesystem::remove(folder.Path() / "part.err");
  }
  // The run failed, its error reached the client once with `message`, and
  // the engine is ready for the next run.
  void ExpectOneError(qvcom::HRESULT hr, const char* message, const char* orMessage = nullptr) {
    EXPECT_NE(hr, S_OK);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
    EXPECT_TRUE(errors[0].find(message) != std::string::npos ||
                (orMessage && errors[0].find(orMessage) != std::string::npos))
        << errors[0];
    std::int32_t busy = -1;
    engine->get_IsBusy(&busy);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(engine->SharedData.ScriptDispatch.get(), nullptr);
  }
};

TEST_F(EngineScriptCallsTest, AFailingCallInAnAdvancedFunctionFailsTheRunOnceAndMarksItsFile) {
  for (const FailingCall& c : kFailingCalls)
    for (Road road : kRoads) {
      SCOPED_TRACE(std::string(c.name) + ", " + RoadName(road));
      RemoveOutputs();
      Load(u"function Move() {\n  " + std::u16string(c.call) + u";\n  return 'unreached';\n}");
      ExpectOneError(Run(road), c.message);
      EXPECT_FALSE(Exists("part.tap"));
      EXPECT_EQ(ReadFile("part.err").rfind("[ This file has been processed with errors!!! ]\r\n%", 0), 0u);
      EXPECT_FALSE(Exists("elsewhere.tap"));
    }
}

// Caught, the failure is the script's to handle: the run goes to its end,
// with what the script wrote, as a run without the failure would.
TEST_F(EngineScriptCallsTest, ACaughtFailingCallLetsTheRunGoOnToItsEnd) {
  for (const FailingCall& c : kFailingCalls)
    for (Road road : kRoads) {
      SCOPED_TRACE(std::string(c.name) + ", " + RoadName(road));
      RemoveOutputs();
      Load(u"var seen = '';\ntry { " + std::u16string(c.call) +
           u"; } catch (e) { seen = 'global'; }\n"
           u"function Move() {\n  try { " +
           c.call +
           u"; } catch (e) { return '\\r\\n(caught ' + seen + ')'; }\n"
           u"  return 'unreached';\n}");
      EXPECT_EQ(Run(road), S_OK);
      EXPECT_TRUE(Errors().empty()) << Errors().front();
      EXPECT_FALSE(Exists("part.err"));
      const std::string file = ReadFile("part.tap");
      EXPECT_NE(file.find("\r\n(caught global)\r\n(caught global)\r\n(PATH)"), std::string::npos) << file;
      EXPECT_NE(file.find("M30"), std::string::npos) << file;
      // Block texts are still given after the failure, in the same function.
      RemoveOutputs();
      Load(u"function Move() {\n  try { " + std::u16string(c.call) +
           u"; } catch (e) {}\n  return StandardResponse();\n}");
      EXPECT_EQ(Run(road), S_OK);
      EXPECT_TRUE(Errors().empty()) << Errors().front();
      EXPECT_NE(ReadFile("part.tap").find("M30"), std::string::npos);
    }
}

// Not caught in the global code, the failure ends the run before its first
// command: nothing is written.
TEST_F(EngineScriptCallsTest, AFailingCallInTheGlobalCodeEndsTheRunOnce) {
  for (const FailingCall& c : kFailingCalls)
    for (Road road : kRoads) {
      SCOPED_TRACE(std::string(c.name) + ", " + RoadName(road));
      RemoveOutputs();
      Load(u"var before = 1;\n" + std::u16string(c.call) + u";\nfunction Move() { return ''; }");
      ExpectOneError(Run(road), c.message, c.inGlobalCode);
      EXPECT_NE(Errors()[0].find("Script location: line 2, col 1."), std::string::npos) << Errors()[0];
      EXPECT_FALSE(Exists("part.tap"));
      EXPECT_FALSE(Exists("part.err"));
    }
}

// Members that report by events, called by the script: one report, the
// script's, with its place.
TEST_F(EngineScriptCallsTest, AFailingReportingMemberIsReportedOnce) {
  for (Road road : kRoads) {
    SCOPED_TRACE(RoadName(road));
    RemoveOutputs();
    Load(u"function Move() {\n  LinkLocale(null, 1);\n}");
    ExpectOneError(Run(road), "Can't link Locale to the Quorvel Core");
    EXPECT_NE(Errors()[0].find("Script location: line 2, col 1."), std::string::npos) << Errors()[0];
  }
}

// A syntax error shows the parser's own words and place, then the error that
// follows from it (the advanced function it never defined), without that place.
TEST_F(EngineScriptCallsTest, ASyntaxErrorIsShownBeforeWhatFollowsFromIt) {
  for (Road road : kRoads) {
    SCOPED_TRACE(RoadName(road));
    RemoveOutputs();
    Load(u"var a = 1;\nfunction Move( {\n}");
    EXPECT_NE(Run(road), S_OK);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("Script error!\n", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("Script location: line 2, col 1.\nScript source: function Move( {"), std::string::npos)
        << errors[0];
    EXPECT_EQ(errors[0].find("Unknown advanced function"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1].rfind("Script error!\nUnknown advanced function (Move).", 0), 0u) << errors[1];
    EXPECT_EQ(errors[1].find("Script location"), std::string::npos) << errors[1];
    EXPECT_TRUE(Exists("part.err"));
  }
}

// A script that loops for ever stops when the run is asked to stop, from
// another thread, as a signal or the server's Terminate asks.
TEST_F(EngineScriptCallsTest, ALoopingScriptStopsWhenTheRunIsAskedTo) {
  const char16_t* const scripts[] = {
      u"function Move() {\n  while (true) {}\n}",
      u"function Move() {\n  for (;;) { try { while (true) {} } catch (e) {} }\n}",
      u"while (true) {}\nfunction Move() { return ''; }",
  };
  for (const char16_t* script : scripts)
    for (Road road : kRoads)
      for (bool terminate : {false, true}) {
        SCOPED_TRACE(qvtext::Utf16ToUtf8(script) + ", " + RoadName(road) + (terminate ? ", terminate" : ", break"));
        RemoveOutputs();
        Load(script);
        std::thread stopper([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          if (terminate) engine->TerminateProcessing(0);
          else
            engine->Break();
        });
        const qvcom::HRESULT hr = Run(road);
        stopper.join();
        EXPECT_NE(hr, S_OK);
        EXPECT_EQ(result & 0x3FF, 75) << result;
        // A stop by Break completes; one by TerminateProcessing is an error.
        const std::vector<std::string> errors = Errors();
        EXPECT_EQ(errors.size(), terminate ? 1u : 0u);
        if (!errors.empty()) {
          EXPECT_NE(errors[0].find("Processing has terminated"), std::string::npos) << errors[0];
        }
        EXPECT_FALSE(Exists("part.tap"));
      }
}

TEST_F(EngineScriptCallsTest, AScriptAtItsMemoryBoundEndsTheRun) {
  qvtest::TempUserSettings settings;
  ASSERT_EQ(
      qvsettings::SettingsStore::User().WriteInt32(corScriptHost::kSettingsKey, corScriptHost::kMemoryLimitValue, 8),
      S_OK);
  const char16_t* const scripts[] = {
      u"function Move() {\n  var s = 'x';\n  while (true) s = s + s;\n}",
      u"function Move() {\n  var s = 'x';\n  try { while (true) s = s + s; } catch (e) { s = ''; }\n  while (true) "
      u"{}\n}",
      u"var s = 'x';\nwhile (true) s = s + s;\nfunction Move() { return ''; }",
  };
  for (const char16_t* script : scripts)
    for (Road road : kRoads) {
      SCOPED_TRACE(qvtext::Utf16ToUtf8(script) + ", " + RoadName(road));
      RemoveOutputs();
      Load(script);
      ExpectOneError(Run(road), "Script error!\nOut of memory");
      EXPECT_FALSE(Exists("part.tap"));
    }
}

}  // namespace
