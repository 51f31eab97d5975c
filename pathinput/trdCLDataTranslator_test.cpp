// The translator object: its runs into an engine (streamed, and simplified
// then streamed), into a document, the events of each, stops, failures and
// the worker thread.
#include "pathinput/trdCLDataTranslator.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "compat/text/path_text.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "pathinput/testing/AsciiRun.h"
#include "pathinput/testing/CldataBinary.h"
#include "pathinput/testing/RecordingEngine.h"
#include "pathinput/testing/TranslatorEvents.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::E_FAIL;
using qvcom::S_OK;
using trdtest::EventLog;
using trdtest::RecordingEngine;
using Lines = std::vector<std::string>;

const std::string kProgram = std::string(QV_TEST_DATA_DIR) + "/golden/program_3axis/input.cut";
constexpr std::int32_t kNone = ItrdCLDataTranslator::kOutputNone;
constexpr std::int32_t kSimplified = ItrdCLDataTranslator::kOutputSimplified;

// Each test gets a new translator with its events logged and a locale manager linked, so the
// messages arrive with their arguments filled in. The log keeps the events of the whole test;
// tests with several runs clear it between them.
class TranslatorTest : public ::testing::Test {
 protected:
  TranslatorTest() {
    std::uint32_t cookie = 0;
    EXPECT_EQ(qvcom::ConnectSink(static_cast<ItrdCLDataTranslator*>(translator_.Get()), ItrdCLDataTranslatorEvents::iid,
                                 events_.Get(), &cookie),
              S_OK);
    // Puts the arguments into the texts.
    const qvcom::Variant manager(static_cast<qvcom::IDispatch*>(locale_.Get()));
    std::int32_t result = 0;
    EXPECT_EQ(translator_->LinkLocale(&manager, 0, &result), S_OK);
  }
  // A file of the test's own folder with these bytes.
  Bstr File(const std::string& name, const std::string& bytes) {
    const auto path = folder_.Path() / name;
    // The stream is a temporary: it is closed at the end of this statement, so the bytes are in
    // the file before the translator opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return Bstr::FromUtf8(path.string());
  }
  std::string LastMessage() {
    Bstr text;
    translator_->get_LastMsgText(&text);
    return text.ToUtf8();
  }
  // What the stream writer alone sends for the file.
  static std::string StreamedAlone(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Gives the expected trace without the translator: a second engine is fed straight from the
    // ASCII reader's test runner. A translator run must add and lose nothing against it.
    const auto engine = qvcom::MakeObject<RecordingEngine>();
    trdtest::AsciiRunner runner;
    runner.Stream(bytes, engine.Get());
    return engine->trace;
  }

  // Declared first and so destroyed last, after the translator that reads files from it.
  qvtest::TempFolder folder_;
  ComPtr<qvtest::RecordingLocale> locale_ = qvcom::MakeObject<qvtest::RecordingLocale>();
  ComPtr<trdCLDataTranslator> translator_ = qvcom::MakeObject<trdCLDataTranslator>();
  ComPtr<EventLog> events_ = qvcom::MakeObject<EventLog>();
  ComPtr<RecordingEngine> engine_ = qvcom::MakeObject<RecordingEngine>();
};

TEST_F(TranslatorTest, StreamsTheProgramIntoTheEngine) {
  // With Threading left at 0 the run is over when the call returns, so the trace and the events
  // can be checked at once.
  ASSERT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, engine_.Get()), S_OK);
  EXPECT_EQ(engine_->trace, StreamedAlone(kProgram));
  // rfind with position 0 can match only at the start, so this checks the beginning of the trace.
  EXPECT_EQ(engine_->trace.rfind("StartProcessing name=\"BRACKET 12\" units=\"MM\" multiaxis=0\n", 0), 0u);
  // The completion counts come from RunTranslation: with pass 0, 24 records and position 24 they
  // are 0 * 24 + 24 = 24 and 24 * (0 + 1) = 24. In 18433 the low ten bits are 1,
  // kProcessingStarted.
  EXPECT_EQ(events_->Progressless(),
            (Lines{"OnMessage 18433 Information! | Processing started (XML access: none)", "OnCompleted 24 24 0"}));
  EXPECT_EQ(events_->lines[1], "OnProgress 2 24");
}

TEST_F(TranslatorTest, SimplifiedHandsTheReducedModelOverThenStreamsFromTheStart) {
  ASSERT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kSimplified, engine_.Get()), S_OK);
  // The first pass goes through the hybrid writer, and its document reaches the engine in one
  // SetXmlModel call, before any streamed command.
  const std::string model = "SetXmlModel PS LF ON CO TP OW FR MS MM FE MM MM CR OF PE\n";
  EXPECT_EQ(engine_->trace, model + StreamedAlone(kProgram));
  // One completion, for both passes; progress runs over both.
  const Lines lines = events_->Progressless();
  // The first pass calls ReadInputFile alone and so fires no completion. The second runs with pass
  // 1: 1 * 24 + 24 = 48 of 24 * (1 + 1) = 48.
  EXPECT_EQ(lines, (Lines{"OnMessage 18433 Information! | Processing started (XML access: simplified)",
                          "OnCompleted 48 48 0"}));
  // The doubled total shows already in the first pass, because twoPass is set before it starts.
  EXPECT_EQ(events_->lines[1], "OnProgress 2 48");
  // The last line is the completion, so the one before it is the last progress event: 46 is 24
  // from the first pass plus 22 in the second.
  EXPECT_EQ(events_->lines[events_->lines.size() - 2], "OnProgress 46 48");
}

TEST_F(TranslatorTest, AnUnknownRecordIsWarnedAboutOnceWithItsNumberOnEitherRoad) {
  const Bstr file =
      File("copy.cut",
           ";I6A8F29;\n"
           "I     3 I     1 I  2000 I     5;\n"
           "I     9 I     2 I  2000 I  1040 I     1 I     0 F+400000000+02 F+000000000+00 F+000000000+00 I     3;\n"
           "I     2 I     3 I 14000;\n");
  // The simplified mode reads the file twice, so a warning given in each pass would be counted as
  // 2.
  for (const std::int32_t mode : {kNone, kSimplified}) {
    SCOPED_TRACE(mode);
    // Without this the second mode would also count the warning of the first.
    events_->lines.clear();
    ASSERT_EQ(translator_->ReadCLDATA(file, mode, engine_.Get()), S_OK);
    const Lines lines = events_->Progressless();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "OnMessage 16784 Warning! | Unknown record in CLDATA file (class: 2000; code: 1040) | "
                         "CLDATA record: 2"),
              1);
  }
}

TEST_F(TranslatorTest, AnyOtherModeOnlyChecksTheFile) {
  // Mode 0 is neither none nor simplified: ReadCLDATA opens the file, closes it again and starts
  // no pass. Hence the empty access text, no completion event and an engine that hears nothing.
  ASSERT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), 0, engine_.Get()), S_OK);
  EXPECT_EQ(events_->lines, Lines{"OnMessage 18433 Information! | Processing started (XML access: )"});
  EXPECT_EQ(engine_->trace, "");
  // No engine is needed here, as only the streaming modes ask for one. Opening alone finds the
  // fault: 0x9A1 is 2465, and its low ten bits are 417, kEmptyFile.
  EXPECT_EQ(translator_->ReadCLDATA(File("none", ""), 2, nullptr), qvcom::MakeResult(0x800409A1));
}

TEST_F(TranslatorTest, ReadsIntoADocument) {
  ComPtr<qvcom::IUnknown> object;
  ASSERT_EQ(translator_->ReadCLDATA2XML(Bstr::FromUtf8(kProgram), object.Put()), S_OK);
  // The call returns a COM object; this gets at the document inside it so that it can be listed.
  const auto document = qvxml::DocumentOf(object.Get());
  ASSERT_TRUE(document);
  std::ifstream expected(std::string(QV_TEST_DATA_DIR) + "/golden/program_3axis/expected.xml", std::ios::binary);
  const std::string listing((std::istreambuf_iterator<char>(expected)), std::istreambuf_iterator<char>());
  // The version is the library's own: this test program's here.
  Bstr version;
  translator_->get_Version(&version);
  EXPECT_EQ(version, u"3, 0");
  EXPECT_EQ(trdtest::Listing(*document), listing);
  // Unlike ReadCLDATA, this road sends no start message, so the completion is all that comes
  // besides progress.
  EXPECT_EQ(events_->Progressless(), Lines{"OnCompleted 24 24 0"});
}

TEST_F(TranslatorTest, AReadingErrorStillHandsOutWhatWasRead) {
  // Three records, of which the second has a coolant code the reader does not know. The first is
  // valid and must survive in the document.
  const std::string text = trdtest::CldataText()
                               .Record(2000, 1009, {trdtest::F(100), trdtest::I(1)})
                               .Record(2000, 1030, {trdtest::I(5)})
                               .Fini()
                               .Text();
  ComPtr<qvcom::IUnknown> object;
  EXPECT_EQ(translator_->ReadCLDATA2XML(File("bad.cut", text), object.Put()), E_FAIL);
  const auto document = qvxml::DocumentOf(object.Get());
  ASSERT_TRUE(document);
  // The command of the first record is there, but not PE: reading stopped before the last record.
  EXPECT_EQ(trdtest::CommandCodes(*document), "PS FE");
  // Two completions come after an error: one carries the error's code, the other is
  // RunTranslation's own and ends in 0. Both stand at record 2 of 3.
  EXPECT_EQ(events_->Progressless(), (Lines{"OnError -6567 CLDATA reading error! | Unknown COOLANT code : 5",
                                            "OnCompleted 2 3 -6567", "OnCompleted 2 3 0"}));
  // The reading error stays the stored message.
  EXPECT_EQ(LastMessage(), "CLDATA reading error!\nUnknown COOLANT code : 5");
}

// One row for each way an input can fail: how to prepare the path, and the events, message and
// result that must follow.
struct FailingFile {
  // kMissing creates nothing, kFolder makes a directory of that name, and kFile writes the bytes
  // of the row.
  enum Kind { kMissing, kFolder, kFile };
  const char* what;
  Kind kind;
  std::string bytes;
  Lines events;
  const char* message;  // after the path, when it starts with ':'
  qvcom::HRESULT result;
};

// The user learns which file failed and why: a folder or a missing file is
// no empty file.
TEST_F(TranslatorTest, FilesThatCannotBeReadFailWithTheirMessage) {
  // The first three rows fail in OpenInputFile, before a pass, so there is one completion and the
  // result carries the code: 0x9AE is 2478, whose low ten bits are 430, kCannotOpenInput. The last
  // row opens and fails in the pass: the message category has changed, the result is E_FAIL, and
  // RunTranslation adds a completion. No reader was chosen, so that one reads 0 0 0.
  const FailingFile cases[] = {
      {"missing",
       FailingFile::kMissing,
       "",
       {"OnError -2478 Assertion! | Cannot open the input file %: No such file or directory", "OnCompleted 0 1 -2478"},
       "Assertion!\nCannot open the input file %: No such file or directory",
       qvcom::MakeResult(0x800409AE)},
      {"folder",
       FailingFile::kFolder,
       "",
       {"OnError -2478 Assertion! | Cannot open the input file %: Is a directory", "OnCompleted 0 1 -2478"},
       "Assertion!\nCannot open the input file %: Is a directory",
       qvcom::MakeResult(0x800409AE)},
      {"empty",
       FailingFile::kFile,
       "",
       {"OnError -2465 Assertion! | File is empty", "OnCompleted 0 1 -2465"},
       "Assertion!\nFile is empty",
       qvcom::MakeResult(0x800409A1)},
      {"blank first",
       FailingFile::kFile,
       " I 2",
       {"OnError -6560 CLDATA reading error! | Unknown file format", "OnCompleted 0 1 -6560", "OnCompleted 0 0 0"},
       "CLDATA reading error!\nUnknown file format",
       E_FAIL},
  };
  for (const FailingFile& c : cases) {
    // The rows share one translator, which also shows that a failed run leaves nothing behind to
    // disturb the next.
    events_->lines.clear();
    const std::filesystem::path path = folder_.Path() / (std::string(c.what) + ".cut");
    if (c.kind == FailingFile::kFolder) std::filesystem::create_directory(path);
    const Bstr file = c.kind == FailingFile::kFile ? File(c.what, c.bytes) : Bstr::FromUtf8(path.string());
    // '%' in the expected texts stands for the file's path.
    auto withPath = [&](std::string text) {
      // Texts without a '%', such as the one for an empty file, come back unchanged.
      if (const std::size_t at = text.find('%'); at != std::string::npos) text.replace(at, 1, path.string());
      return text;
    };
    Lines expected;
    for (const std::string& line : c.events) expected.push_back(withPath(line));
    ComPtr<qvcom::IUnknown> object;
    EXPECT_EQ(translator_->ReadCLDATA2XML(file, object.Put()), c.result) << c.what;
    // Compared with the progress events included: none of these files gets far enough to send one.
    EXPECT_EQ(events_->lines, expected) << c.what;
    EXPECT_EQ(LastMessage(), withPath(c.message)) << c.what;
  }
}

// The name is opened byte for byte: a name that is no UTF-8 reads the file
// of exactly those bytes, not the U+FFFD twin beside it; a name no file can
// have is refused. A name a folder listing gave (InputLinkFollowed 0) is
// read only as the regular file it was: a link put there since is refused,
// on both roads, and one the user named is followed.
TEST_F(TranslatorTest, TheInputIsTheFileOfTheBytesGivenAndAListedNameNoLink) {
  std::ifstream in(kProgram, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The byte FC alone is not valid UTF-8, so this name has no exact text form.
  std::ofstream(folder_.Path() / "d\xFCse.cut", std::ios::binary) << bytes;
  // The bytes EF BF BD are U+FFFD in UTF-8, the name a lossy conversion would arrive at. Its
  // content starts with neither 'K' nor ';', so opening the wrong file fails the run.
  std::ofstream(folder_.Path() / "d\xEF\xBF\xBDse.cut", std::ios::binary) << "planted";
  ComPtr<qvcom::IUnknown> object;
  EXPECT_EQ(
      translator_->ReadCLDATA2XML(Bstr(qvtext::PathToUtf16((folder_.Path() / "d\xFCse.cut").native())), object.Put()),
      S_OK)
      << LastMessage();
  // A lone surrogate that PathToBytes cannot turn into bytes: the name is refused before any file
  // is opened, and the message shows it escaped.
  EXPECT_EQ(translator_->ReadCLDATA2XML(Bstr(u"a\xDD00.cut"), object.Put()), qvcom::MakeResult(0x800409AE));
  EXPECT_EQ(LastMessage(), "Assertion!\nCannot open the input file a\\uDD00.cut: no file can have that name");

  // The link leads to a valid program, so only the setting decides whether the runs below succeed.
  std::filesystem::create_symlink(kProgram, folder_.Path() / "link.cut");
  const Bstr link = Bstr::FromUtf8((folder_.Path() / "link.cut").string());
  // Starts with 1 and ends with 0, so the refusals come from the changed setting on a link that
  // has just been read.
  for (const std::int32_t followed : {1, 0}) {
    SCOPED_TRACE(followed);
    ASSERT_EQ(translator_->put_InputLinkFollowed(followed), S_OK);
    EXPECT_EQ(translator_->ReadCLDATA2XML(link, object.Put()), followed ? S_OK : qvcom::MakeResult(0x800409AE));
    EXPECT_EQ(translator_->ReadCLDATA(link, kNone, engine_.Get()), followed ? S_OK : qvcom::MakeResult(0x800409AE));
    if (!followed) {
      EXPECT_EQ(LastMessage(), "Assertion!\nCannot open the input file " + (folder_.Path() / "link.cut").string() +
                                   ": it is a symbolic link, which is not followed");
    }
  }
}

TEST_F(TranslatorTest, AnEngineWithoutItsFedInterfaceIsReported) {
  struct NotAnEngine final : qvcom::ComObject<qvcom::IUnknown> {};
  const auto other = qvcom::MakeObject<NotAnEngine>();
  // QueryAs gives null for both, the missing engine and the object that lacks the interface, so
  // both must end alike.
  for (qvcom::IUnknown* engine : {static_cast<qvcom::IUnknown*>(nullptr), static_cast<qvcom::IUnknown*>(other.Get())}) {
    events_->lines.clear();
    // 0x801 is 2049, whose low ten bits are 1, kInternalError. The engine is checked before the
    // file is opened.
    EXPECT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, engine), qvcom::MakeResult(0x80040801));
    EXPECT_EQ(events_->Progressless(),
              (Lines{"OnMessage 18433 Information! | Processing started (XML access: none)",
                     "OnError -2049 Assertion! | Internal error: no engine to stream the program into",
                     "OnCompleted 0 1 -2049"}));
  }
}

// Stops the run once the progress event of this number has come.
void StopAtProgress(EventLog& events, trdCLDataTranslator& translator, int count, bool terminate) {
  // seen lives in the handler and keeps counting, so the stop is asked for once only. The
  // translator is captured by reference and must outlive the handler.
  events.onEvent = [&translator, count, terminate, seen = 0](qvcom::DISPID id) mutable {
    // The handler runs inside the run it stops. That works because neither Terminate nor Break
    // claims the object.
    if (id == ItrdCLDataTranslatorEvents::kOnProgress && ++seen == count)
      terminate ? translator.Terminate() : translator.Break();
  };
}

TEST_F(TranslatorTest, BreakStopsQuietlyAndAbortsTheEnginesRun) {
  // The first progress event stands at record 2, so the third comes at record 4, where the
  // completion below must stand.
  StopAtProgress(*events_, *translator_, 3, false);
  EXPECT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, engine_.Get()), E_FAIL);
  // No OnError: ReadCLDATA has told the output that, when streaming into an engine, a stop is a
  // message.
  EXPECT_EQ(events_->Progressless(),
            (Lines{"OnMessage 18433 Information! | Processing started (XML access: none)", "OnCompleted 4 24 0"}));
  EXPECT_EQ(engine_->trace.find("EndProcessing"), std::string::npos);
  // "AbortProcessing\n" is 16 characters long, so it must be the very last call the engine gets.
  EXPECT_EQ(engine_->trace.substr(engine_->trace.size() - 16), "AbortProcessing\n");
  EXPECT_EQ(LastMessage(), "CLDATA reading error!\nProcessing has terminated");
}

TEST_F(TranslatorTest, TerminateStopsWithAnError) {
  // The same stop point as for Break, so the two tests differ only in how the stop is told.
  StopAtProgress(*events_, *translator_, 3, true);
  EXPECT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, engine_.Get()), E_FAIL);
  // Terminate does send an OnError, and with it a completion that carries the code;
  // RunTranslation's own completion follows with 0.
  EXPECT_EQ(events_->Progressless(), (Lines{"OnMessage 18433 Information! | Processing started (XML access: none)",
                                            "OnError 6219 CLDATA reading error! | Processing has terminated",
                                            "OnCompleted 4 24 6219", "OnCompleted 4 24 0"}));
  EXPECT_EQ(engine_->trace.find("EndProcessing"), std::string::npos);
  EXPECT_NE(engine_->trace.find("AbortProcessing"), std::string::npos);
  EXPECT_EQ(LastMessage(), "CLDATA reading error!\nProcessing has terminated");
}

// ReadCLDATA2XML does not call SetStopIsMessage. The fixture's object has run no ReadCLDATA
// before, so the stop is told as an error here even though it comes from Break.
TEST_F(TranslatorTest, BreakWhileReadingIntoADocumentIsAnErrorOnANewObject) {
  StopAtProgress(*events_, *translator_, 2, false);
  ComPtr<qvcom::IUnknown> object;
  EXPECT_EQ(translator_->ReadCLDATA2XML(Bstr::FromUtf8(kProgram), object.Put()), E_FAIL);
  // A stopped pass still returns normally to ReadCLDATA2XML, which hands the document out although
  // the result is E_FAIL.
  EXPECT_TRUE(object);
  // The second progress event is the one at record 3. The code is negative here, while a
  // terminated streaming run gives 6219.
  EXPECT_EQ(events_->Progressless(), (Lines{"OnError -6219 CLDATA reading error! | Processing has terminated",
                                            "OnCompleted 3 24 -6219", "OnCompleted 3 24 0"}));
}

TEST_F(TranslatorTest, AnEngineThatRefusesEndsTheRunSilently) {
  // The engine turns down its fifth call, which the stream writer makes in the middle of the
  // program.
  engine_->refuseCall = 5;
  EXPECT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, engine_.Get()), E_FAIL);
  EXPECT_EQ(events_->Progressless().back(), "OnCompleted 13 24 0");
  // The start message and one completion, with no OnError: the stop is filed as kEngineStopped,
  // and the engine is left to report for itself.
  EXPECT_EQ(events_->Progressless().size(), 2u);
  const std::string trace = engine_->trace;
  // Six calls: the five up to the refused one, then AbortProcessing.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 6);
  EXPECT_EQ(trace.substr(trace.size() - 16), "AbortProcessing\n");
}

TEST_F(TranslatorTest, LinkLocaleTakesALocaleManagerOnly) {
  // The fixture's translator already has a locale linked. A new one shows the failure without it,
  // and needs its own connection to the event log.
  translator_ = qvcom::MakeObject<trdCLDataTranslator>();
  std::uint32_t cookie = 0;
  qvcom::ConnectSink(static_cast<ItrdCLDataTranslator*>(translator_.Get()), ItrdCLDataTranslatorEvents::iid,
                     events_.Get(), &cookie);
  events_->lines.clear();
  std::int32_t result = 1;
  // A string is no VT_DISPATCH value, so LinkLocale never gets a manager to ask.
  const qvcom::Variant text(u"langhub");
  // The same code in both forms: 0x190 in the HRESULT is 400, and the result argument gets -400.
  EXPECT_EQ(translator_->LinkLocale(&text, 0, &result), qvcom::MakeResult(0x80040190));
  EXPECT_EQ(result, -400);
  EXPECT_EQ(events_->lines, (Lines{"OnError -400 Error! | Cannot load Locale", "OnCompleted 0 1 -400"}));
  // A linked manager localises; the failure before is forgotten.
  const auto locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  // Only this text has a translation, so the German message below proves that the new manager was
  // asked.
  locale->translations[u"File is empty"] = u"Datei ist leer";
  const qvcom::Variant manager(static_cast<qvcom::IDispatch*>(locale.Get()));
  EXPECT_EQ(translator_->LinkLocale(&manager, 7, &result), S_OK);
  EXPECT_EQ(result, 0);
  ComPtr<qvcom::IUnknown> object;
  translator_->ReadCLDATA2XML(File("empty", ""), object.Put());
  EXPECT_EQ(LastMessage(), "Assertion!\nDatei ist leer");
  // The table number given to LinkLocale reaches the manager as the cookie of its calls.
  EXPECT_EQ(locale->calls.back().cookie, 7);
}

TEST_F(TranslatorTest, ThreadingStreamsOnAWorkerThread) {
  translator_->put_Threading(1);
  // S_OK says only that the streaming pass was handed to the worker. The first pass of the
  // simplified mode is already over by then.
  ASSERT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kSimplified, engine_.Get()), S_OK);
  // The next run waits for this one.
  const auto second = qvcom::MakeObject<RecordingEngine>();
  // BeginMethod waits for the worker before it looks at the claim, so this call is delayed and not
  // refused.
  ASSERT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, second.Get()), S_OK);
  // The worker is still writing to the trace and the events until this returns, so the checks have
  // to come after it.
  ASSERT_TRUE(translator_->WaitForRun(10000));
  EXPECT_EQ(engine_->trace, "SetXmlModel PS LF ON CO TP OW FR MS MM FE MM MM CR OF PE\n" + StreamedAlone(kProgram));
  EXPECT_EQ(second->trace, StreamedAlone(kProgram));
  // The first pass of simplified and the start message come on the caller's
  // thread, the streaming pass's events on the worker's.
  EXPECT_EQ(events_->threads.front(), std::this_thread::get_id());
  EXPECT_NE(events_->threads.back(), std::this_thread::get_id());
  // The first run's completion stands before the second's start message: the two runs do not
  // overlap.
  EXPECT_EQ(events_->Progressless(),
            (Lines{"OnMessage 18433 Information! | Processing started (XML access: simplified)", "OnCompleted 48 48 0",
                   "OnMessage 18433 Information! | Processing started (XML access: none)", "OnCompleted 24 24 0"}));
}

TEST_F(TranslatorTest, AStopOnTheWorkerThreadAbortsTheEngine) {
  translator_->put_Threading(1);
  // The handler, and so the call to Break, runs on the worker thread here.
  StopAtProgress(*events_, *translator_, 3, false);
  // The start went well, so the result is S_OK even though the run is stopped later; the outcome
  // shows only in the events and the engine's trace.
  ASSERT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, engine_.Get()), S_OK);
  ASSERT_TRUE(translator_->WaitForRun(10000));
  EXPECT_EQ(events_->Progressless().back(), "OnCompleted 4 24 0");
  EXPECT_EQ(engine_->trace.substr(engine_->trace.size() - 16), "AbortProcessing\n");
}

TEST_F(TranslatorTest, ACallFromInsideARunIsRefused) {
  qvcom::HRESULT inner = S_OK;
  events_->onEvent = [&](qvcom::DISPID id) {
    ComPtr<qvcom::IUnknown> object;
    // Tries once: after the refusal inner is no longer S_OK, and later progress events pass by.
    if (id == ItrdCLDataTranslatorEvents::kOnProgress && inner == S_OK)
      inner = translator_->ReadCLDATA2XML(Bstr::FromUtf8(kProgram), object.Put());
  };
  // The refused call must leave the outer run whole: it returns S_OK and reaches EndProcessing.
  EXPECT_EQ(translator_->ReadCLDATA(Bstr::FromUtf8(kProgram), kNone, engine_.Get()), S_OK);
  EXPECT_EQ(inner, qvcom::E_UNEXPECTED);
  EXPECT_NE(engine_->trace.find("EndProcessing"), std::string::npos);
}

TEST_F(TranslatorTest, BinaryFilesGoTheSameRoads) {
  // The one Goto carries six numbers, two points of three coordinates, so two LM commands are
  // expected below.
  const trdtest::CldataProgram program = trdtest::CldataProgram()
                                             .Record(2000, 1045, {trdtest::Text("B1")})
                                             .Directive("TOOLPATH T1")
                                             .Goto({1, 2, 3, 4, 5, 6})
                                             .Fini();
  // Nothing tells the translator the encoding; it picks the binary reader because the first byte
  // is 'K'.
  ASSERT_EQ(translator_->ReadCLDATA(File("b.cut", program.Binary()), kNone, engine_.Get()), S_OK);
  EXPECT_EQ(engine_->trace,
            "StartProcessing name=\"B1\" units=\"\" multiaxis=0\nBeginCommand PS\nEndCommand PS\nBeginCommand TP\n"
            "AddParam TP T1\nEndCommand TP\nBeginCommand MS\nEndCommand MS\nBeginCommand MM\nAddParam MM LIN\n"
            "EndCommand MM\nBeginCommand LM\nAddParam X 1\nAddParam Y 2\nAddParam Z 3\nEndCommand LM\n"
            "BeginCommand LM\nAddParam X 4\nAddParam Y 5\nAddParam Z 6\nEndCommand LM\nBeginCommand PE\n"
            "EndCommand PE\nEndProcessing\n");
  ComPtr<qvcom::IUnknown> object;
  ASSERT_EQ(translator_->ReadCLDATA2XML(File("b.cut", program.Binary()), object.Put()), S_OK);
  // The same commands in the same order as in the streamed trace above.
  EXPECT_EQ(trdtest::CommandCodes(*qvxml::DocumentOf(object.Get())), "PS TP MS MM LM LM PE");
}

// A CAM system writing the file again, a file on a share: the file shrinks
// while it is read. The run ends with the reading error and fails, on both
// roads and in both encodings; it never ends with a fault.
TEST_F(TranslatorTest, AFileShortenedWhileReadEndsTheRunWithAReadingError) {
  trdtest::CldataProgram program;
  program.Record(2000, 1045, {trdtest::Text("LONG")}).Directive("TOOLPATH T1");
  // Larger than what the reading holds at once (a few megabytes).
  for (int i = 0; i < 160000; ++i) program.Goto({i % 100 * 1.0, 2, 3});
  program.Fini();
  struct Case {
    const char* what;
    const std::string& bytes;
    // Chooses the road: ReadCLDATA into an engine, or ReadCLDATA2XML into a document.
    bool streamed;
  } const cases[] = {
      {"ascii-stream", program.Ascii(), true},
      {"ascii-document", program.Ascii(), false},
      {"binary-stream", program.Binary(), true},
      {"binary-document", program.Binary(), false},
  };
  for (const Case& c : cases) {
    // 5 << 20 is 5242880 bytes. A file that fitted into what the reading holds at once might be
    // read to its end despite the cut.
    ASSERT_GT(c.bytes.size(), std::size_t{5} << 20) << c.what;
    const std::filesystem::path path = folder_.Path() / (std::string(c.what) + ".cut");
    const Bstr file = File(path.filename().string(), c.bytes);
    events_->lines.clear();
    // A new engine for each case, so that its trace holds this run alone.
    engine_ = qvcom::MakeObject<RecordingEngine>();
    // Early in the file, far from its end: what is still to come is gone.
    events_->onEvent = [&path, seen = 0](qvcom::DISPID id) mutable {
      // The event is fired on the thread that reads, so the file is cut between two steps of the
      // reading and at the same point in each run.
      if (id == ItrdCLDataTranslatorEvents::kOnProgress && ++seen == 2) std::filesystem::resize_file(path, 100000);
    };
    ComPtr<qvcom::IUnknown> object;
    const qvcom::HRESULT result = c.streamed ? translator_->ReadCLDATA(file, kNone, engine_.Get())
                                             : translator_->ReadCLDATA2XML(file, object.Put());
    // The handler refers to path, which ends with this turn of the loop, so it is taken off first.
    events_->onEvent = nullptr;
    EXPECT_EQ(result, E_FAIL) << c.what;
    // A shortened file has its own error, which TellChangedInputInstead leaves in place instead of
    // telling it as a change.
    const std::string text = "The input file " + path.string() + " became shorter while it was read";
    EXPECT_EQ(LastMessage(), "CLDATA reading error!\n" + text) << c.what;
    const Lines events = events_->Progressless();
    // Guards the index below. The last three events are the error, the completion with its code
    // and RunTranslation's completion with 0.
    ASSERT_GE(events.size(), 3u) << c.what;
    EXPECT_EQ(events[events.size() - 3], "OnError -6575 CLDATA reading error! | " + text) << c.what;
    EXPECT_EQ(events.back().substr(events.back().size() - 2), " 0") << c.what;
    if (c.streamed) {
      EXPECT_EQ(engine_->trace.find("EndProcessing"), std::string::npos) << c.what;
      EXPECT_EQ(engine_->trace.substr(engine_->trace.size() - 16), "AbortProcessing\n") << c.what;
    } else {
      // What was read before is handed out, without the program's end.
      ASSERT_TRUE(object) << c.what;
      const std::string codes = trdtest::CommandCodes(*qvxml::DocumentOf(object.Get()));
      // Only the beginning is compared: how many moves were read before the cut took effect is not
      // fixed.
      EXPECT_EQ(codes.rfind("PS TP MS MM LM MM LM", 0), 0u) << c.what;
      EXPECT_EQ(codes.find("PE"), std::string::npos) << c.what;
    }
  }
}

// A CAM system writing the file again, caught while it holds still empty or
// half written: what was read from that state is told as the change, once
// the writer goes on, never as a fault of the file.
TEST_F(TranslatorTest, AFileCaughtEmptyOrHalfWrittenIsToldAsChanged) {
  trdtest::CldataProgram program;
  program.Record(2000, 1045, {trdtest::Text("LONG")}).Directive("TOOLPATH T1");
  // Fifty moves keep the file small, in contrast to the test above: here the state it is caught in
  // matters, not its size.
  for (int i = 0; i < 50; ++i) program.Goto({i * 1.0, 2, 3});
  program.Fini();
  const std::string whole = program.Ascii();
  const struct {
    const char* what;
    // What the file holds when the run opens it; the writer replaces it with the whole program
    // later.
    std::string caught;
    bool streamed;
  } cases[] = {
      {"empty-stream", "", true},
      {"empty-document", "", false},
      {"half-stream", whole.substr(0, whole.size() / 2), true},
      {"half-document", whole.substr(0, whole.size() / 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = folder_.Path() / (std::string(c.what) + ".cut");
    // Written before the thread starts, so the run meets this state first.
    const Bstr file = File(path.filename().string(), c.caught);
    engine_ = qvcom::MakeObject<RecordingEngine>();
    std::thread writer([&] {
      // The pause lets the run meet the caught state and fail on it. The rewrite then has to come
      // while ChangedOnAWatch is still looking at the file.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    });
    ComPtr<qvcom::IUnknown> object;
    const qvcom::HRESULT result = c.streamed ? translator_->ReadCLDATA(file, kNone, engine_.Get())
                                             : translator_->ReadCLDATA2XML(file, object.Put());
    // Joined before the checks, which may leave the test early, and because the thread refers to
    // path and whole.
    writer.join();
    // The exact code is left open, since the cases fail in different places: the empty file while
    // it is opened, the half one in the pass.
    EXPECT_TRUE(qvcom::Failed(result));
    // The empty file too is told as a reading error, not as an assertion: TellChangedInputInstead
    // drops the stored error and sets the category before it reports the change.
    EXPECT_EQ(LastMessage(), "CLDATA reading error!\nThe input file " + path.string() + " changed while it was read");
  }
}

TEST_F(TranslatorTest, IsCalledByName) {
  qvcom::Variant result;
  ASSERT_EQ(qvcom::GetProperty(static_cast<ItrdCLDataTranslator*>(translator_.Get()), u"Version", &result), S_OK);
  EXPECT_EQ(result.StringValue(), u"3, 0");
  // The table has this property as "Threading"; the lower-case spelling shows that names are found
  // whatever their case.
  ASSERT_EQ(qvcom::PutProperty(static_cast<ItrdCLDataTranslator*>(translator_.Get()), u"threading",
                               qvcom::Variant(std::int32_t(0))),
            S_OK);
  ASSERT_EQ(qvcom::CallMethod(static_cast<ItrdCLDataTranslator*>(translator_.Get()), u"ReadCLDATA2XML",
                              {qvcom::Variant(Bstr::FromUtf8(kProgram))}, &result),
            S_OK);
  // The document comes back as the method's result, where a direct call has an out parameter.
  ASSERT_EQ(result.Type(), qvcom::VT_UNKNOWN);
  EXPECT_EQ(trdtest::CommandCodes(*qvxml::DocumentOf(result.UnknownValue())).substr(0, 8), "PS LF ON");
  // The engine travels as a VT_UNKNOWN value, one of the two kinds ObjectArg accepts.
  ASSERT_EQ(qvcom::CallMethod(static_cast<ItrdCLDataTranslator*>(translator_.Get()), u"ReadCLDATA",
                              {qvcom::Variant(Bstr::FromUtf8(kProgram)), qvcom::Variant(kNone),
                               qvcom::Variant(static_cast<qvcom::IUnknown*>(engine_.Get()))}),
            S_OK);
  EXPECT_NE(engine_->trace.find("EndProcessing"), std::string::npos);
  // The call fails, yet the result is filled in: the handler stores the code before it returns the
  // HRESULT.
  EXPECT_EQ(qvcom::CallMethod(static_cast<ItrdCLDataTranslator*>(translator_.Get()), u"LinkLocale",
                              {qvcom::Variant(u"x"), qvcom::Variant(std::int32_t(0))}, &result),
            qvcom::MakeResult(0x80040190));
  EXPECT_EQ(result.ToInt32(), -400);
  ASSERT_EQ(qvcom::CallMethod(static_cast<ItrdCLDataTranslator*>(translator_.Get()), u"GetModulePath", {}, &result),
            S_OK);
  EXPECT_FALSE(result.StringValue().IsEmpty());
}

}  // namespace
