// Runs through the engine object: the three roads to the same NC file, the
// events of success, errors and stops, the busy refusal, worker runs and
// the fed interface's ends.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

#include <gtest/gtest.h>

#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"

namespace {

using qvcom::S_OK;
using Strings = std::vector<std::string>;

const std::u16string& kProgram = qvtest::kSmallProgram;
const std::string& kExpected = qvtest::kSmallProgramNc;

// The blocks here give no rapid feeds (RP, RS): warning 8 for each, once
// per run ("Warning": kind 0x4000 | 8).
constexpr const char* kUnsetRapidFeeds = "OnMessage(16392)";
// Nor a feed rate before their first cut: warning 16, once per run.
constexpr const char* kNoFeedProgrammed = "OnMessage(16400)";

class EngineRunTest : public qvtest::EngineRunFixture {};

TEST_F(EngineRunTest, TheThreeRoadsWriteTheSameFile) {
  std::string files[3];
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE(road);
    AddBlocks();
    const qvcom::HRESULT hr = road == 0 ? RunDocument(kProgram) : road == 1 ? RunStream(kProgram) : RunFed(kProgram);
    EXPECT_EQ(hr, S_OK) << events->LastText(kEventOnError);
    files[road] = ReadFile();
  }
  EXPECT_EQ(files[0], kExpected);
  EXPECT_EQ(files[1], kExpected);
  EXPECT_EQ(files[2], kExpected);
}

TEST_F(EngineRunTest, RealsFedAsNumbersWriteTheSameFile) {
  for (const int params : {kFedNumbers, kFedCombined}) {
    SCOPED_TRACE(params);
    AddBlocks();
    EXPECT_EQ(RunFed(kProgram, false, params), S_OK) << events->LastText(kEventOnError);
    EXPECT_EQ(ReadFile(), kExpected);
    static_cast<IQVLEngineProcessing&>(*engine).AbortProcessing();
  }
}

TEST_F(EngineRunTest, AStartSectionSpilledPastItsBoundWritesTheSameFile) {
  // No MS after PS: every command waits in the start section to the end.
  std::u16string waiting = u"<PROGRAM name='p'><PS/><LF><Z>2</Z></LF>";
  for (int i = 0; i < 400; ++i)
    waiting += u"<LM><X>" + utlBstring::FromInt(i) + u".5</X>" + (i % 3 ? u"" : u"<Y>7</Y>") + u"</LM>";
  waiting += u"<PE/></PROGRAM>";
  // Roads: 1 stream, 2 fed, 3 fed with numbers, 4 fed in combined calls.
  const auto run = [&](const std::u16string& program, int road) {
    AddBlocks();
    const qvcom::HRESULT hr = road == 1 ? RunStream(program) : RunFed(program, false, road - 2);
    EXPECT_EQ(hr, S_OK) << events->LastText(kEventOnError);
    const std::string file = ReadFile();
    // A fed run that ended keeps its state until the next one is cleaned up.
    if (road != 1) static_cast<IQVLEngineProcessing&>(*engine).AbortProcessing();
    return file;
  };
  std::string inMemory;
  for (const std::size_t bound : {qvlEngineLink::kMemoryBound, std::size_t{0}, std::size_t{2000}})
    for (int road = 1; road < 5; ++road) {
      SCOPED_TRACE(std::to_string(bound) + " " + std::to_string(road));
      engine->SetBufferBound(bound);
      EXPECT_EQ(run(kProgram, road), kExpected);
      const std::string file = run(waiting, road);
      if (inMemory.empty()) inMemory = file;
      EXPECT_EQ(file, inMemory);
    }
  std::size_t moves = 0;
  for (std::size_t at = inMemory.find("\r\nG1"); at != std::string::npos; at = inMemory.find("\r\nG1", at + 1)) ++moves;
  EXPECT_EQ(moves, 400u);
}

TEST_F(EngineRunTest, ASuccessfulRunTellsItsStartAndItsCompletion) {
  AddBlocks();
  EXPECT_EQ(RunStream(kProgram), S_OK);
  EXPECT_EQ(result, 0);
  // Information 1 under "Information": kind 0x4800 | 1.
  EXPECT_EQ(events->Summary(), (Strings{"OnMessage(18433)", kUnsetRapidFeeds, kUnsetRapidFeeds, kNoFeedProgrammed,
                                        "OnCompleted(11,11,0)"}));
  EXPECT_EQ(engine->GetEngineState(), qvlEngineLink::kOpenForModification);
  std::int32_t busy = -1;
  engine->get_IsBusy(&busy);
  EXPECT_EQ(busy, 0);
}

TEST_F(EngineRunTest, AnEmptyOutputFailsWith55AndLeavesNoFile) {
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream);
    events->ClearEvents();
    const std::u16string empty = u"<PROGRAM commtotal='1'><XX/></PROGRAM>";
    const qvcom::HRESULT hr = stream ? RunStream(empty) : RunDocument(empty);
    EXPECT_EQ(hr, qvcom::MakeResult(0x80040037u));
    EXPECT_EQ(result, -55);
    EXPECT_EQ(events->Summary(), (Strings{"OnMessage(18433)", "OnError(-55)", "OnCompleted(1,1,-55)"}));
    EXPECT_FALSE(Exists("part.tap"));
  }
}

TEST_F(EngineRunTest, AnUnknownInputModeIsRefusedWith425) {
  qvcom::Variant model = DocumentModel(kProgram);
  EXPECT_EQ(engine->ProcessFile(&model, 2, &result), qvcom::MakeResult(0x800401A9u));
  EXPECT_EQ(result, -425);
  Bstr text;
  engine->get_LastMsgText(&text);
  EXPECT_EQ(text, u"Error!\nUnknown writer type : %1");
}

TEST_F(EngineRunTest, MalformedStreamsAndModelsWithoutStreamFailTheRunWithTheBanner) {
  AddBlocks();
  // Commands are written before the input breaks off.
  EXPECT_EQ(RunStream(u"<PROGRAM><PS/><MS/><LM><X>1</X></LM><LM>", false), qvcom::MakeResult(0x80040802u));
  EXPECT_EQ(result, -(0x800 | 2));
  EXPECT_EQ(ReadFile("part.err"), "[ This file has been processed with errors!!! ]\r\n%\r\nG000\r\nG11.00");
  qvcom::Variant notAStream(std::int32_t{5});
  EXPECT_EQ(engine->ProcessFile(&notAStream, qvlEngineLink::kAccessNone, &result), qvcom::MakeResult(0x80040802u));
}

TEST_F(EngineRunTest, AStreamParameterWithoutTextLeavesItsRegisterAndCdataIsText) {
  AddBlocks();
  EXPECT_EQ(
      RunStream(u"<PROGRAM><PS/><LM><X>7</X><Y><![CDATA[8]]></Y></LM><LM><PP/><Y>9</Y></LM><PE/></PROGRAM>", false),
      S_OK);
  EXPECT_EQ(ReadFile(), "%\r\nG17.08.0\r\nG17.09.0\r\nM30");
}

// A number that holds nothing, or a text, is refused on every road, naming
// the parameter, its command and where it stands: the line of an XML
// input, the record a fed command names, else the input.
TEST_F(EngineRunTest, ANumberThatHoldsNothingOrATextIsRefusedOnEveryRoad) {
  const auto locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  engine->SetLocale(locale.Get(), 1);
  const struct {
    const char16_t* program;
    const char* roads[4];  // document, stream, fed texts, fed numbers
  } cases[] = {
      {u"<PROGRAM><PS/><LM><X>7</X></LM>\n<LM><X/><Y>9</Y></LM><PE/></PROGRAM>",
       {"Parameter X of command LM in line 2 holds no number: ",
        "Parameter X of command LM in line 2 holds no number: ",
        "Parameter X of command LM in the input holds no number: ",
        "Parameter X of command LM in the input holds no number: "}},
      {u"<PROGRAM><PS/><LM><X>7</X></LM><LM record='12'><X>12abc</X><Y>9</Y></LM><PE/></PROGRAM>",
       {"Parameter X of command LM in CLDATA record 12 holds no number: 12abc",
        "Parameter X of command LM in CLDATA record 12 holds no number: 12abc",
        "Parameter X of command LM in CLDATA record 12 holds no number: 12abc",
        "Parameter X of command LM in CLDATA record 12 holds no number: 12abc"}},
  };
  for (const auto& c : cases) {
    for (int road = 0; road < 4; ++road) {
      SCOPED_TRACE(road);
      events->ClearEvents();
      AddBlocks();
      const qvcom::HRESULT hr = road == 0   ? RunDocument(c.program)
                                : road == 1 ? RunStream(c.program)
                                            : RunFed(c.program, false, road == 2 ? kFedTexts : kFedNumbers);
      EXPECT_NE(hr, S_OK);
      EXPECT_EQ(events->LastText(kEventOnError), std::string("CLDATA reading error!\n") + c.roads[road]);
      EXPECT_EQ(ReadFile(), "") << "no file at the output";
    }
  }
}

TEST_F(EngineRunTest, AStartSectionOpenAtTheEndIsWrittenOnEveryRoad) {
  const std::u16string noMoves = u"<PROGRAM name='p'><PS/><LF><Z>2</Z></LF><PE/></PROGRAM>";
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE(road);
    AddBlocks();
    const qvcom::HRESULT hr = road == 0 ? RunDocument(noMoves) : road == 1 ? RunStream(noMoves) : RunFed(noMoves);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ReadFile(), "%\r\nT2.0\r\nM30");
  }
}

TEST_F(EngineRunTest, APreviewRunKeepsItsTextForOutputAndWritesNoFile) {
  ASSERT_EQ(engine->put_Threading(1), S_OK);
  ASSERT_EQ(engine->put_ProcessingMode(Bstr(u"preview")), S_OK);
  AddBlocks();
  EXPECT_EQ(RunStream(u"<PROGRAM><PS/><LM><X>1</X></LM><PE/></PROGRAM>"), S_OK);
  Bstr output;
  engine->get_Output(&output);
  EXPECT_EQ(output.ToUtf8(), "%\r\nG11.00\r\nM30");
  EXPECT_FALSE(Exists("part.tap"));
}

// A sink that holds the worker inside its first progress event until the
// test lets it go.
class HoldingSink final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<qvcom::Variant>, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    if (id != kEventOnProgress) return S_OK;
    std::unique_lock lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
    return S_OK;
  }
  // False when the run never reached its first progress (it failed first):
  // the test stops there instead of waiting for ever.
  [[nodiscard]] bool WaitHeld() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [this] { return held; });
  }
  void LetGo() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false, released = false;
};

TEST_F(EngineRunTest, AWorkerRunAnswersAtOnceAndASecondRunWhileBusyWaitsAndIsRefused) {
  auto holder = qvcom::MakeObject<HoldingSink>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(qvcom::ConnectSink(Link(), kEngineEventsIid, static_cast<qvcom::IDispatch*>(holder.Get()), &cookie), S_OK);
  ASSERT_EQ(engine->put_Threading(1), S_OK);
  AddBlocks();
  EXPECT_EQ(RunDocument(kProgram), S_OK);
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(holder->WaitHeld()) << events->LastText(kEventOnError);
  std::int32_t busy = 0;
  engine->get_IsBusy(&busy);
  EXPECT_EQ(busy, 1);

  const auto started = std::chrono::steady_clock::now();
  qvcom::Variant second = DocumentModel(kProgram);
  std::int32_t secondResult = 0;
  EXPECT_EQ(engine->ProcessFile(&second, 0, &secondResult), qvcom::MakeResult(0x80040023u));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
  EXPECT_EQ(secondResult, -35);
  Bstr text;
  engine->get_LastMsgText(&text);
  EXPECT_EQ(text, u"Error!\nPostprocessing is already running");
  // The refusal left the run alone: it finishes its file.
  holder->LetGo();
  WaitForRunEnd();
  EXPECT_EQ(ReadFile(), kExpected);
  qvcom::DisconnectSink(Link(), kEngineEventsIid, cookie);
}

// A stop during a worker run: the walk stops before its next command, and
// the stop kind decides what the client hears beyond the completion. The
// message 75 is filed under the category the run stands in (the blocks'
// "Command processing error": 0x2800 | 75); a stop request from the
// client's thread leaves the run's message output alone.
TEST_F(EngineRunTest, StopsReachTheClientAsTheStopKindSays) {
  struct Case {
    bool terminate;
    Strings events;
  };
  const Case cases[] = {
      {false,
       {"OnMessage(18433)", kUnsetRapidFeeds, kUnsetRapidFeeds, "OnProgress(0,11)", "OnCompleted(1,11,10315)",
        "OnCompleted(0,0,10315)"}},
      {true,
       {"OnMessage(18433)", kUnsetRapidFeeds, kUnsetRapidFeeds, "OnProgress(0,11)", "OnCompleted(1,11,10315)",
        "OnError(10315)", "OnCompleted(1,11,10315)"}},
  };
  ASSERT_EQ(engine->put_Threading(1), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminate);
    events->ClearEvents();
    auto holder = qvcom::MakeObject<HoldingSink>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(qvcom::ConnectSink(Link(), kEngineEventsIid, static_cast<qvcom::IDispatch*>(holder.Get()), &cookie),
              S_OK);
    AddBlocks();
    EXPECT_EQ(RunDocument(kProgram), S_OK);
    ASSERT_TRUE(holder->WaitHeld()) << events->LastText(kEventOnError);
    if (c.terminate) {
      EXPECT_EQ(engine->TerminateProcessing(0), qvcom::S_FALSE);  // the worker is held: no wait
    } else {
      EXPECT_EQ(engine->Break(), S_OK);
    }
    holder->LetGo();
    if (c.terminate) {
      EXPECT_EQ(engine->TerminateProcessing(-1), S_OK);
    }
    WaitForRunEnd();
    EXPECT_EQ(events->Summary(true), c.events);
    EXPECT_EQ(events->LastText(kEventOnCompleted), qvtext::Utf16ToUtf8(Path("part.err")));
    // Cut short: the file is marked, whatever kind of stop ended it.
    EXPECT_FALSE(Exists("part.tap"));
    EXPECT_EQ(ReadFile("part.err"), "[ This file has been processed with errors!!! ]\r\n%");
    std::filesystem::remove(folder.Path() / "part.err");
    qvcom::DisconnectSink(Link(), kEngineEventsIid, cookie);
  }
}

// A stop requested before a preview run: nothing resets the stop event at
// the start of a run, so it stops before its first command (preview files
// every error with the error flag).
TEST_F(EngineRunTest, APreviewRunAfterATerminateCompletesWithNoCommandRead) {
  ASSERT_EQ(engine->put_ProcessingMode(Bstr(u"preview")), S_OK);
  AddBlocks();
  EXPECT_EQ(engine->TerminateProcessing(1000), S_OK);
  RunDocument(kProgram);
  EXPECT_EQ(events->Summary(),
            (Strings{"OnMessage(18433)", kUnsetRapidFeeds, kUnsetRapidFeeds, "OnCompleted(0,11,-75)", "OnError(-75)"}));
  std::int32_t read = -1;
  engine->get_CommandsRead(&read);
  EXPECT_EQ(read, 0);
}

TEST_F(EngineRunTest, TheLastReferenceMayGoOnTheWorker) {
  auto holder = qvcom::MakeObject<HoldingSink>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(qvcom::ConnectSink(Link(), kEngineEventsIid, static_cast<qvcom::IDispatch*>(holder.Get()), &cookie), S_OK);
  ASSERT_EQ(engine->put_Threading(1), S_OK);
  AddBlocks();
  EXPECT_EQ(RunDocument(kProgram), S_OK);
  ASSERT_TRUE(holder->WaitHeld()) << events->LastText(kEventOnError);
  events->Disconnect(Link());
  engine = nullptr;  // the worker's reference is now the last
  holder->LetGo();
  // The file is complete once the worker has let go of the engine.
  for (int i = 0; i < 500 && ReadFile() != kExpected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(), kExpected);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A script whose global code fails: the run goes on, and every road reports
// the error once at its end and marks the whole file as failed. (The fed
// road stopped at its first command and fired nothing.)
TEST_F(EngineRunTest, AnErrorTheRunWentOnAfterIsReportedAtTheEndOfEveryRoad) {
  const std::string marked = "[ This file has been processed with errors!!! ]\r\n" + kExpected;
  // "Script error": 0x3000 | 111, filed with the error flag outside blocks.
  const std::string scriptError = "OnError(" + std::to_string(-(0x3000 | 111)) + ")";
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE(road);
    events->ClearEvents();
    std::filesystem::remove(folder.Path() / "part.err");
    AddBlocks();
    engine->ScriptLanguage = u"JScript";
    engine->ScriptText = u"var ready = true;\nundefinedFunction();\n";
    const qvcom::HRESULT hr = road == 0 ? RunDocument(kProgram) : road == 1 ? RunStream(kProgram) : RunFed(kProgram);
    EXPECT_TRUE(qvcom::Failed(hr));
    const Strings summary = events->Summary();
    EXPECT_EQ(std::count(summary.begin(), summary.end(), scriptError), 1) << ::testing::PrintToString(summary);
    EXPECT_FALSE(Exists("part.tap"));
    EXPECT_EQ(ReadFile("part.err"), marked);
  }
}

// An axis limit the transformer meets names the CLDATA record of the command
// being run, on every road: also a move of the start section, which waits
// in its buffer (in memory or spilled) until MS and is replayed then.
TEST_F(EngineRunTest, AnAxisLimitNamesTheRecordOfItsMoveOnEveryRoad) {
  const auto locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  engine->SetLocale(locale.Get(), 1);
  const std::u16string program =
      u"<PROGRAM name='p'><PS/><LF record='3'><Z>2</Z></LF><TP record='4'/><LM record='6'><X>1</X></LM>"
      u"<MS record='7'/><LM record='8'><X>10</X></LM><LM record='9'><X>11</X></LM><PE/></PROGRAM>";
  const std::u16string limit = u"Linear axis coordinate limit exceeded.  Coordinate: 'Machine X' Value = 11.000.";
  // The first move fails in the start section, the third after it.
  for (const auto& [passes, record] : {std::pair{0, "6"}, std::pair{2, "9"}})
    for (const std::size_t bound : {qvlEngineLink::kMemoryBound, std::size_t{0}})
      for (int road = 0; road < 5; ++road) {
        SCOPED_TRACE(std::to_string(passes) + " " + std::to_string(bound) + " " + std::to_string(road));
        events->ClearEvents();
        AddBlocks();
        engine->SetBufferBound(bound);
        transformer->InjectFailure("SetPosition", qvtest::IdentityTrsLink::ErrorCode(229), limit, passes);
        // The run's failure is its error event.
        if (road == 0) RunDocument(program);
        else if (road == 1)
          RunStream(program);
        else
          RunFed(program, false, road - 2);
        transformer->ClearFailures();
        EXPECT_EQ(events->LastText(kEventOnError),
                  qvtext::Utf16ToUtf8(limit) + " The move of CLDATA record " + record + " passes the limit.");
        if (road > 1) static_cast<IQVLEngineProcessing&>(*engine).AbortProcessing();
      }
  // A message of another kind names none; nor does an axis limit where the
  // model gives no records.
  events->ClearEvents();
  AddBlocks();
  transformer->InjectFailure("SetPosition", qvtest::IdentityTrsLink::ErrorCode(230), u"No solution.");
  RunDocument(program);
  EXPECT_EQ(events->LastText(kEventOnError), "No solution.");
  transformer->ClearFailures();
  events->ClearEvents();
  AddBlocks();
  transformer->InjectFailure("SetPosition", qvtest::IdentityTrsLink::ErrorCode(229), limit);
  RunDocument(kProgram);
  EXPECT_EQ(events->LastText(kEventOnError), qvtext::Utf16ToUtf8(limit));
  transformer->ClearFailures();
}

TEST_F(EngineRunTest, AnAbortedFedRunLeavesAMarkedFile) {
  AddBlocks();
  EXPECT_EQ(RunFed(kProgram, /*abortAtEnd=*/true), S_OK);
  EXPECT_FALSE(Exists("part.tap"));
  const std::string marked = ReadFile("part.err");
  EXPECT_EQ(marked.rfind("[ This file has been processed with errors!!! ]\r\n%", 0), 0u) << marked;
}

TEST_F(EngineRunTest, AFedCommandErrorClosesTheFileFiresAndRefusesTheRest) {
  AddBlocks();
  Block(u"TI", {Text(u"G90")});  // an init block that writes fails the first start
  IQVLEngineProcessing& fed = *engine;
  EXPECT_EQ(fed.StartProcessing(u"p", u"MM", 0), S_OK);
  EXPECT_EQ(fed.BeginCommand(u"LM"), S_OK);
  EXPECT_EQ(fed.AddParam(u"X", u"1"), S_OK);
  EXPECT_EQ(fed.EndCommand(u"LM"), S_OK);
  const qvcom::HRESULT failed = fed.BeginCommand(u"TP");
  EXPECT_NE(failed, S_OK);
  EXPECT_EQ(fed.EndCommand(u"TP"), failed);
  fed.AbortProcessing();
  EXPECT_EQ(ReadFile("part.err"), "[ This file has been processed with errors!!! ]\r\nG11.00");
  EXPECT_EQ(events->Summary(), (Strings{kNoFeedProgrammed, "OnError(10286)", "OnCompleted(1,0,10286)"}));
}

TEST_F(EngineRunTest, FedStartSectionsFollowTheExactCodes) {
  AddBlocks();
  // "tp" and "TPX" open nothing; an MS outside a section is an ordinary
  // command; a TP inside a section is buffered. A code of another length
  // between two-letter ones takes the step's general road and back.
  EXPECT_EQ(RunFed(u"<PROGRAM><tp/><TPX/><MS/><TP/><TP/><MS/><PE/></PROGRAM>"), S_OK);
  EXPECT_EQ(ReadFile(), "G000\r\n(PATH)\r\n(PATH)\r\nG000\r\nM30");
}

TEST_F(EngineRunTest, BoundValuesReachTheRegisterOfTheMapsCurrentGenerationAndAnUnmadeBindingFails) {
  IQVLEngineProcessing& fed = *engine;
  IQVLEngineNumbers& numbers = *engine;
  EXPECT_EQ(fed.StartProcessing(u"p", u"MM", 0), S_OK);
  std::int32_t x = -1;
  std::int32_t label = -1;
  ASSERT_EQ(numbers.BindParam(u"X", &x), S_OK);
  ASSERT_EQ(numbers.BindParam(u"MM", &label), S_OK);
  EXPECT_EQ(fed.BeginCommand(u"LM"), S_OK);
  const double first = 1.5;
  EXPECT_EQ(numbers.AddRealParams(&x, &first, 1), S_OK);
  EXPECT_EQ(engine->RegisterMap->GetRegister(u"X")->GetReal(0), 1.5);
  // A reset map makes new register objects: the bindings find them again.
  engine->RegisterMap->Reset();
  const double second = 2.75;
  EXPECT_EQ(numbers.AddRealParams(&x, &second, 1), S_OK);
  EXPECT_EQ(engine->RegisterMap->GetRegister(u"X")->GetReal(0), 2.75);
  EXPECT_EQ(numbers.AddTextParam(label, u"LIN"), S_OK);
  EXPECT_EQ(engine->RegisterMap->GetRegister(u"MM")->GetString(0), u"LIN");
  fed.AbortProcessing();
  // A number no BindParam gave ends the run.
  for (const std::int32_t unmade : {2, 7, -1}) {
    SCOPED_TRACE(unmade);
    EXPECT_EQ(fed.StartProcessing(u"p", u"MM", 0), S_OK);
    EXPECT_EQ(fed.BeginCommand(u"LM"), S_OK);
    EXPECT_NE(numbers.AddRealParams(&unmade, &second, 1), S_OK);
    fed.AbortProcessing();
  }
}

}  // namespace
