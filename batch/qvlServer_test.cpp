// qvlBatch -embedding driven as a CAM system drives it: requests on its
// standard input, replies and events read from its standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "batch/qvlServerProtocol.h"
#include "batch/testing/ScriptedOptionFile.h"
#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "pathinput/testing/StreamToolpath.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";
const fs::path kOptionFile = kExamples / "mill3axis.qvopt";
// Far beyond what any request needs, even under the sanitizers.
constexpr auto kReplyTimeout = 60s;
// An NC file an earlier run left at the output path: no end of a run changes it.
constexpr char kEarlierProgram[] = "%\nO1000 (AN EARLIER RUN)\nM30\n%\n";

std::string Quoted(const fs::path& path) { return QuoteServerText(qvtext::PathToUtf16(path.native())); }

bool StartsWith(std::string_view text, std::string_view start) { return text.rfind(start, 0) == 0; }

std::size_t CountStarting(const Lines& lines, std::string_view start) {
  std::size_t count = 0;
  for (const std::string& line : lines) count += StartsWith(line, start);
  return count;
}

// The last blank-separated token of a line.
std::string LastToken(const std::string& line) { return line.substr(line.rfind(' ') + 1); }

class ServerSession {
 public:
  explicit ServerSession(const fs::path& folder)
      : child_(folder, {"-embedding"}, qvtest::BatchChild::Pipes::kStdinStdout) {}

  void Send(std::string_view request) { child_.WriteLine(request); }
  void Signal(int signal) const { child_.Signal(signal); }

  // The reply to `member` ("ok <member>" or "error <member>"), read up to it
  // if it has not come yet. Events are kept for TakeEvents(), other replies
  // for their own ReplyTo: Terminate's reply may follow Process's.
  std::string ReplyTo(std::string_view member) {
    const std::string ok = "ok " + std::string(member);
    const std::string error = "error " + std::string(member) + " ";
    const auto answers = [&](const std::string& line) {
      return line == ok || StartsWith(line, ok + " ") || StartsWith(line, error);
    };
    for (auto kept = replies_.begin(); kept != replies_.end(); ++kept) {
      if (!answers(*kept)) continue;
      std::string reply = *kept;
      replies_.erase(kept);
      return reply;
    }
    while (std::optional<std::string> line = Next()) {
      if (StartsWith(*line, "event ")) events_.push_back(*line);
      else if (answers(*line))
        return *line;
      else
        replies_.push_back(*line);
    }
    ADD_FAILURE() << "no reply to " << member;
    return {};
  }
  // Reads until an event line starting with `start` arrives.
  bool AwaitEvent(std::string_view start) {
    while (std::optional<std::string> line = Next()) {
      if (!StartsWith(*line, "event ")) {
        replies_.push_back(*line);
        continue;
      }
      events_.push_back(*line);
      if (StartsWith(*line, start)) return true;
    }
    return false;
  }
  Lines TakeEvents() { return std::exchange(events_, {}); }
  // True when a reply to `member` has been read and kept.
  bool HasKeptReply(std::string_view member) const {
    return std::any_of(replies_.begin(), replies_.end(), [&](const std::string& line) {
      return StartsWith(line, "ok " + std::string(member)) || StartsWith(line, "error " + std::string(member) + " ");
    });
  }
  bool HasEvent(std::string_view start) const { return CountStarting(events_, start) > 0; }

  // Ends the input and waits for the server; the rest of its output is read.
  qvtest::ChildOutcome Finish() {
    child_.CloseInput();
    while (std::optional<std::string> line = Next()) {
      if (StartsWith(*line, "event ")) events_.push_back(*line);
    }
    return child_.Wait();
  }
  // Ends the input; the outcome when the server then ends within
  // `timeout`, none when it is still running (it is killed with the session).
  std::optional<qvtest::ChildOutcome> FinishWithin(std::chrono::seconds timeout) {
    child_.CloseInput();
    const auto start = std::chrono::steady_clock::now();
    while (std::optional<std::string> line = child_.ReadLine(timeout)) {
      output_.push_back(*line);
      if (StartsWith(*line, "event ")) events_.push_back(*line);
    }
    if (std::chrono::steady_clock::now() - start >= timeout) return std::nullopt;
    return child_.Wait();
  }
  // Every line the server wrote: each must be a reply or an event.
  const Lines& Output() const { return output_; }

  std::optional<std::string> Next() {
    std::optional<std::string> line = child_.ReadLine(kReplyTimeout);
    if (line) output_.push_back(*line);
    return line;
  }

 private:
  qvtest::BatchChild child_;
  Lines events_;
  Lines replies_;
  Lines output_;
};

void ExpectProtocolOnly(const Lines& output) {
  for (const std::string& line : output)
    EXPECT_TRUE(StartsWith(line, "ok ") || StartsWith(line, "error ") || StartsWith(line, "event ")) << line;
}

class ServerModeTest : public ::testing::Test {
 protected:
  const fs::path& Folder() const { return folder_.Path(); }
  // Processes part.cut with loop.qvopt, whose script never ends, and stops
  // the run with Terminate.
  void ExpectTerminateStopsTheRun();
  void SetPaths(ServerSession& server, const fs::path& option, const std::string& source) {
    server.Send("put OptionFile " + Quoted(option));
    EXPECT_EQ(server.ReplyTo("OptionFile"), "ok OptionFile");
    server.Send("put SourceFile " + Quoted(source));
    EXPECT_EQ(server.ReplyTo("SourceFile"), "ok SourceFile");
  }

 private:
  qvtest::TempFolder folder_;
};

TEST_F(ServerModeTest, ProcessesTheExampleWithProgressAndOneCompletion) {
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  ServerSession server(Folder());
  SetPaths(server, kOptionFile, "part.cut");
  // Relative paths are taken against the server's folder, and read back whole.
  server.Send("get SourceFile");
  EXPECT_EQ(server.ReplyTo("SourceFile"), "ok SourceFile " + Quoted(Folder() / "part.cut"));

  server.Send("call Process");
  EXPECT_EQ(server.ReplyTo("Process"), "ok Process 0");
  const Lines events = server.TakeEvents();
  EXPECT_GT(CountStarting(events, "event OnProgress "), 0u);
  EXPECT_EQ(CountStarting(events, "event OnError "), 0u);
  ASSERT_EQ(CountStarting(events, "event OnCompleted "), 1u);
  EXPECT_TRUE(StartsWith(events.back(), "event OnCompleted ")) << events.back();
  EXPECT_EQ(LastToken(events.back()), "0");

  const qvtest::ChildOutcome outcome = server.Finish();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  ExpectProtocolOnly(server.Output());
  const std::string nc = qvtest::ReadWholeFile(Folder() / "part.tap");
  EXPECT_FALSE(nc.empty());
  EXPECT_EQ(nc.find("processed with errors"), std::string::npos);
}

// The example machine whose moves are answered by a script that reads a
// register the machine does not have: the engine fails at the first move.
std::string FailingMachine() {
  std::string text = qvtest::ReadWholeFile(kOptionFile);
  const auto replace = [&text](const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    EXPECT_NE(at, std::string::npos) << what;
  };
  replace("<qvl:script language=\"JScript\">",
          "<qvl:script language=\"JScript\">function Move() { return GetParam('NOPE'); }\n");
  replace("<qvl:command id=\"LM\">", "<qvl:command id=\"LM\" advResponse=\"Move\">");
  return text;
}

// The code of an event line "event OnError <code> ..." or the last token of
// "event OnCompleted ... <code>".
std::string ErrorCodeOf(const std::string& errorLine) {
  const std::size_t start = std::string("event OnError ").size();
  return errorLine.substr(start, errorLine.find(' ', start) - start);
}

// Every run ends with exactly one completion; an error reaches the client once before
// it, with the engine's or the translator's stage, and the completion
// carries its code.
TEST_F(ServerModeTest, EveryRunEndsWithOneCompletionCarryingItsError) {
  std::ofstream(Folder() / "failing.qvopt", std::ios::binary) << FailingMachine();
  std::ofstream(Folder() / "truncated.cut", std::ios::binary) << ";I6A8F29;\nI     5 I     1 I  2000 I  1045 ABRACK";
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  struct Case {
    const char* name;
    fs::path option;
    const char* source;
    const char* errorStage;  // nullptr: a clean run
  } cases[] = {
      {"Clean", kOptionFile, "part.cut", nullptr},
      {"EngineError", Folder() / "failing.qvopt", "part.cut", "1"},
      {"TranslatorError", kOptionFile, "truncated.cut", "0"},
  };
  // An asynchronous run's server ends right after the run's completion: its
  // components' worker threads must be done before the program's exit.
  for (const char* async : {"0", "1"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " async " + async);
      ServerSession server(Folder());
      SetPaths(server, c.option, c.source);
      server.Send(std::string("put Async ") + async);
      EXPECT_EQ(server.ReplyTo("Async"), "ok Async");
      server.Send("call Process");
      const std::string reply = server.ReplyTo("Process");
      if (std::string_view(async) == "1") {
        // The run goes on after the reply, which carries 0 unless the run
        // had already failed; its end comes as an event.
        EXPECT_TRUE(StartsWith(reply, "ok Process ")) << reply;
        if (!server.HasEvent("event OnCompleted ")) {
          EXPECT_TRUE(server.AwaitEvent("event OnCompleted "));
        }
      } else {
        EXPECT_TRUE(StartsWith(reply, c.errorStage ? "error Process 0x80004005 " : "ok Process 0")) << reply;
      }
      const qvtest::ChildOutcome outcome = server.Finish();
      EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
      const Lines events = server.TakeEvents();
      ASSERT_EQ(CountStarting(events, "event OnCompleted "), 1u) << ::testing::PrintToString(events);
      EXPECT_TRUE(StartsWith(events.back(), "event OnCompleted ")) << events.back();
      const auto error = std::find_if(events.begin(), events.end(),
                                      [](const std::string& line) { return StartsWith(line, "event OnError "); });
      if (!c.errorStage) {
        EXPECT_EQ(error, events.end()) << *error;
        EXPECT_EQ(LastToken(events.back()), "0");
        continue;
      }
      ASSERT_NE(error, events.end());
      EXPECT_EQ(CountStarting(events, "event OnError "), 1u);
      EXPECT_TRUE(StartsWith(ErrorCodeOf(*error), "-")) << *error;
      EXPECT_EQ(LastToken(*error), c.errorStage) << *error;
      EXPECT_EQ(LastToken(events.back()), ErrorCodeOf(*error));
    }
  }
}

TEST_F(ServerModeTest, TerminateStopsALongRun) {
  // Long enough that no build finishes it before the first progress is answered.
  constexpr long kMoves = 100000;
  std::ofstream(Folder() / "long.cut", std::ios::binary) << trdtest::MovesToolpath(kMoves).Ascii();
  ServerSession server(Folder());
  SetPaths(server, kOptionFile, "long.cut");
  server.Send("call Process");
  ASSERT_TRUE(server.AwaitEvent("event OnProgress "));
  server.Send("call Terminate");
  EXPECT_EQ(server.ReplyTo("Terminate"), "ok Terminate");
  // A stopped run is a failed run, and says that it was stopped.
  EXPECT_EQ(server.ReplyTo("Process"), "error Process 0x80004004 \"The run was stopped\"");
  const Lines events = server.TakeEvents();
  EXPECT_EQ(CountStarting(events, "event OnError -4 \"The run was stopped\" "), 1u) << ::testing::PrintToString(events);
  ASSERT_EQ(CountStarting(events, "event OnCompleted "), 1u) << ::testing::PrintToString(events);
  EXPECT_EQ(LastToken(events.back()), "-4");
  EXPECT_EQ(server.Finish().exitCode, 0);
  // Stopped well before the end: a file written so far is marked, and lacks
  // the last move.
  for (const char* name : {"long.tap", "long.err"}) {
    if (!fs::exists(Folder() / name)) continue;
    const std::string text = qvtest::ReadWholeFile(Folder() / name);
    EXPECT_NE(text.find("processed with errors"), std::string::npos) << name;
    EXPECT_EQ(text.find("X" + std::to_string((kMoves - 1) / 1000) + ".999"), std::string::npos) << name;
  }
}

// A script that never ends, in its own code or in built-ins: Terminate stops
// the run soon, the server answers the next request and ends at the end of
// its input.
TEST_F(ServerModeTest, TerminateStopsALoopingScript) {
  const char* const loops[] = {
      "  while (true) {}\n",
      // An unassigned replace: the time goes into the built-in.
      "  var t = new Array(100001).join('abcdefghi(');\n"
      "  while (t.indexOf('(') >= 0) t.replace(/\\(/g, '[');\n",
      // A recursion that catches its own errors in every frame.
      "  function f(d) { try { f(d + 1); } catch (e) { f(d + 1); } }\n  f(0);\n",
  };
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    std::ofstream(Folder() / "part.tap", std::ios::binary) << kEarlierProgram;
    fs::remove(Folder() / "part.err");
    std::ofstream(Folder() / "loop.qvopt", std::ios::binary)
        << qvtest::ExampleOptionFileWithScript(std::string("function FirstMove() {\n") + loop + "}");
    ExpectTerminateStopsTheRun();
  }
}

void ServerModeTest::ExpectTerminateStopsTheRun() {
  ServerSession server(Folder());
  SetPaths(server, Folder() / "loop.qvopt", "part.cut");
  server.Send("call Process");
  // The NC file is open before the script's function runs; the pause lets
  // the run reach the loop. A stop asked before the run has loaded its
  // option file would be cleared by that: it is asked until the run answers.
  const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
  while (qvtest::FileBeingWritten(Folder() / "part.tap").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  for (int attempt = 0; attempt < 300 && !server.HasKeptReply("Process"); ++attempt) {
    server.Send("call Terminate 0");
    const std::string reply = server.ReplyTo("Terminate");
    EXPECT_TRUE(reply == "ok Terminate" || StartsWith(reply, "ok Terminate ")) << reply;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Without its answer the server is not waited for (it is killed).
  ASSERT_TRUE(StartsWith(server.ReplyTo("Process"), "error Process ")) << ::testing::PrintToString(server.Output());
  // A generous bound for a loaded machine: the stop itself takes moments.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  const Lines events = server.TakeEvents();
  EXPECT_EQ(CountStarting(events, "event OnCompleted "), 1u) << ::testing::PrintToString(events);
  server.Send("get ProductVersion");
  EXPECT_TRUE(StartsWith(server.ReplyTo("ProductVersion"), "ok ProductVersion "))
      << ::testing::PrintToString(server.Output());
  EXPECT_EQ(server.Finish().exitCode, 0);
  ASSERT_TRUE(fs::exists(Folder() / "part.err"));
  EXPECT_EQ(qvtest::ReadWholeFile(Folder() / "part.err").rfind("[ This file has been processed with errors!!! ]", 0),
            0u);
  // The stopped run's file is beside the earlier NC file, which stays.
  EXPECT_EQ(qvtest::ReadWholeFile(Folder() / "part.tap"), kEarlierProgram);
}

// A run whose time goes into built-in calls that look at no stop: past the
// grace the server ends with it, and says so in the answers still due; the
// run's unfinished NC file goes, an earlier one stays. A signal ends the
// server at once, as cleanly.
TEST_F(ServerModeTest, ARunThatDoesNotStopEndsTheServerWithTheAnswersItOwes) {
  constexpr const char* kEarlier = kEarlierProgram;
  std::ofstream(Folder() / "stuck.qvopt", std::ios::binary) << qvtest::ExampleOptionFileWithScript(
      "var a = []; for (var i = 0; i != 300000; ++i) a.push(i);\n"
      "function FirstMove() {\n"
      "  for (;;) a.indexOf(-1);\n"
      "}");
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  const std::string why = " 0x80004004 \"The run did not stop within 2 seconds: the server ends with it\"";
  for (const char* stop : {"Terminate", "end of input", "SIGTERM"}) {
    SCOPED_TRACE(stop);
    std::ofstream(Folder() / "part.tap", std::ios::binary) << kEarlier;
    ServerSession server(Folder());
    SetPaths(server, Folder() / "stuck.qvopt", "part.cut");
    server.Send("call Process");
    // A request behind the run waits for it; the stop must reach the run all the same.
    server.Send("get ProductVersion");
    const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
    while (qvtest::FileBeingWritten(Folder() / "part.tap").empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto asked = std::chrono::steady_clock::now();
    std::optional<qvtest::ChildOutcome> outcome;
    if (std::string_view(stop) == "end of input") {
      outcome = server.FinishWithin(kReplyTimeout);
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->exitCode, 1);
      const Lines& output = server.Output();
      EXPECT_NE(std::find(output.begin(), output.end(), "error Process" + why), output.end())
          << ::testing::PrintToString(output);
      EXPECT_NE(std::find(output.begin(), output.end(), "error ProductVersion" + why), output.end())
          << ::testing::PrintToString(output);
    } else if (std::string_view(stop) == "Terminate") {
      server.Send("call Terminate");
      // Requests sent after the stop, while the run does not end, are
      // answered as well (a line that is no request as such).
      server.Send("get OutputFile");
      server.Send("no request");
      EXPECT_EQ(server.ReplyTo("Process"), "error Process" + why);
      EXPECT_EQ(server.ReplyTo("ProductVersion"), "error ProductVersion" + why);
      EXPECT_EQ(server.ReplyTo("Terminate"), "error Terminate" + why);
      EXPECT_EQ(server.ReplyTo("OutputFile"), "error OutputFile" + why);
      EXPECT_TRUE(StartsWith(server.ReplyTo("*"), "error * ")) << ::testing::PrintToString(server.Output());
      const Lines events = server.TakeEvents();
      EXPECT_EQ(CountStarting(events, "event OnError "), 1u) << ::testing::PrintToString(events);
      ASSERT_EQ(CountStarting(events, "event OnCompleted "), 1u) << ::testing::PrintToString(events);
      EXPECT_EQ(LastToken(events.back()), "-4");
      outcome = server.FinishWithin(kReplyTimeout);
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->exitCode, 1);
    } else {
      server.Signal(SIGTERM);
      outcome = server.FinishWithin(kReplyTimeout);
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->exitCode, 130);
    }
    // A generous bound for a loaded machine: the grace is two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    ExpectProtocolOnly(server.Output());
    EXPECT_TRUE(qvtest::FileBeingWritten(Folder() / "part.tap").empty());
    EXPECT_EQ(qvtest::ReadWholeFile(Folder() / "part.tap"), kEarlier);
    EXPECT_FALSE(fs::exists(Folder() / "part.err"));
  }
}

// The script stops its own run with Break(): the client hears that the
// script stopped it, and where (the answer's text had been empty).
TEST_F(ServerModeTest, AScriptThatStopsItsRunSaysSoInTheAnswer) {
  std::ofstream(Folder() / "break.qvopt", std::ios::binary)
      << qvtest::ExampleOptionFileWithScript("function FirstMove() {\n  Break();\n  return StandardResponse();\n}");
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  ServerSession server(Folder());
  SetPaths(server, Folder() / "break.qvopt", "part.cut");
  server.Send("call Process");
  const std::string reply = server.ReplyTo("Process");
  EXPECT_TRUE(StartsWith(reply, "error Process 0x80004005 ")) << reply;
  EXPECT_NE(reply.find("The script stopped the run"), std::string::npos) << reply;
  EXPECT_NE(reply.find("Script location: line 3, col 1."), std::string::npos) << reply;
  EXPECT_EQ(server.Finish().exitCode, 0);
  const Lines events = server.TakeEvents();
  EXPECT_EQ(CountStarting(events, "event OnError "), 1u) << ::testing::PrintToString(events);
  EXPECT_EQ(CountStarting(events, "event OnCompleted "), 1u) << ::testing::PrintToString(events);
}

// The script's global code fails: the error is reported at once, with its
// place, and the run goes on to its end, as on the console (the server had
// stopped the run there, writing a few blocks).
TEST_F(ServerModeTest, AnErrorOfTheScriptsGlobalCodeLetsTheRunGoOnAsOnTheConsole) {
  const std::string option = qvtest::ExampleOptionFileWithScript("undefinedFunction();\n");
  std::ofstream(Folder() / "global.qvopt", std::ios::binary) << option;
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  ServerSession server(Folder());
  SetPaths(server, Folder() / "global.qvopt", "part.cut");
  server.Send("call Process");
  const std::string reply = server.ReplyTo("Process");
  EXPECT_TRUE(StartsWith(reply, "error Process 0x80004005 ")) << reply;
  EXPECT_NE(reply.find("identifier 'undefinedFunction' undefined"), std::string::npos) << reply;
  EXPECT_EQ(server.Finish().exitCode, 0);
  const Lines events = server.TakeEvents();
  EXPECT_EQ(CountStarting(events, "event OnError "), 1u) << ::testing::PrintToString(events);
  ASSERT_EQ(CountStarting(events, "event OnCompleted "), 1u) << ::testing::PrintToString(events);
  EXPECT_TRUE(StartsWith(events.back(), "event OnCompleted 26 26 ")) << events.back();
  const std::string served = qvtest::ReadWholeFile(Folder() / "part.err");
  EXPECT_NE(served.find("M30"), std::string::npos) << served;
  fs::remove(Folder() / "part.err");
  const qvtest::ChildOutcome console = qvtest::BatchChild(Folder(), {"global.qvopt", "part.cut"}).Wait();
  EXPECT_EQ(console.exitCode, 1) << console.console;
  EXPECT_EQ(qvtest::ReadWholeFile(Folder() / "part.err"), served);
}

// A client that goes away while a script loops: the end of its input stops
// the run, which fails and is marked, and the server ends.
TEST_F(ServerModeTest, TheEndOfInputStopsTheRunningProcess) {
  std::ofstream(Folder() / "loop.qvopt", std::ios::binary)
      << qvtest::ExampleOptionFileWithScript("function FirstMove() {\n  while (true) {}\n}");
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  ServerSession server(Folder());
  SetPaths(server, Folder() / "loop.qvopt", "part.cut");
  server.Send("call Process");
  const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
  while (qvtest::FileBeingWritten(Folder() / "part.tap").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::optional<qvtest::ChildOutcome> outcome = server.FinishWithin(30s);
  ASSERT_TRUE(outcome) << "the server still runs after the end of its input";
  EXPECT_EQ(outcome->exitCode, 0);
  EXPECT_TRUE(std::any_of(server.Output().begin(), server.Output().end(), [](const std::string& line) {
    return StartsWith(line, "error Process ");
  })) << ::testing::PrintToString(server.Output());
  EXPECT_EQ(CountStarting(server.TakeEvents(), "event OnCompleted "), 1u);
  ASSERT_TRUE(fs::exists(Folder() / "part.err"));
  EXPECT_EQ(qvtest::ReadWholeFile(Folder() / "part.err").rfind("[ This file has been processed with errors!!! ]", 0),
            0u);
}

TEST_F(ServerModeTest, MalformedRequestsAreAnsweredAndServingGoesOn) {
  struct Case {
    const char* request;
    const char* reply;  // its start
  } cases[] = {
      {"hello", "error * 0x80070057 "},
      {"call", "error * 0x80070057 "},
      {"put OptionFile unquoted", "error * 0x80070057 "},
      {"put OptionFile \"open", "error * 0x80070057 "},
      {"put Async", "error * 0x80070057 "},
      {"call Fly", "error Fly 0x80020003 "},
      {"get Process", "error Process 0x80020003 "},
      {"call OptionFile", "error OptionFile 0x80020003 "},
      {"put ProductVersion \"9\"", "error ProductVersion 0x80020003 "},
      {"put Async \"many\"", "error Async 0x80020005 "},
  };
  ServerSession server(Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    server.Send(c.request);
    EXPECT_TRUE(StartsWith(server.Next().value_or(""), c.reply));
    server.Send("get Async");  // a good request after each bad one
    EXPECT_EQ(server.Next().value_or(""), "ok Async 0");
  }
  const qvtest::ChildOutcome outcome = server.Finish();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_EQ(server.Output().size(), 2 * std::size(cases));
  ExpectProtocolOnly(server.Output());
}

// A client sending a line without end must not make the server hold it
// (the reader's own test shows it is not kept): the line is answered as too
// long, and the next request is served.
TEST_F(ServerModeTest, AnOverLongRequestLineIsAnsweredAndServingGoesOn) {
  ServerSession server(Folder());
  server.Send("put OptionFile \"" + std::string(3u << 20, 'x') + "\"");
  EXPECT_EQ(server.Next().value_or(""),
            "error * 0x80070057 \"The request line is longer than 1 MiB: it has been skipped\"");
  server.Send("get Async");
  EXPECT_EQ(server.Next().value_or(""), "ok Async 0");
  const qvtest::ChildOutcome outcome = server.Finish();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_EQ(server.Output().size(), 2u);
}

TEST_F(ServerModeTest, DiagnosticsGoToStandardError) {
  ServerSession server(Folder());
  server.Send("call Hello");
  EXPECT_EQ(server.ReplyTo("Hello"), "ok Hello");
  server.Send("get ProductVersion");
  EXPECT_TRUE(StartsWith(server.ReplyTo("ProductVersion"), "ok ProductVersion \""));
  const qvtest::ChildOutcome outcome = server.Finish();
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.console.find(" HELLO!!! I am qvlBatch..."), std::string::npos) << outcome.console;
  ExpectProtocolOnly(server.Output());
}

// A name is opened byte for byte as the client gave it: a name that is no
// UTF-8 is neither replaced by the U+FFFD twin another user put beside it
// nor changed on its way back to the client; a name no file can have is
// refused.
TEST_F(ServerModeTest, ANameIsOpenedByteForByteAsTheClientGaveIt) {
  const std::string name = "d\xFCse";
  const std::string twin = "d\xEF\xBF\xBDse";
  fs::copy_file(kExamples / "part.cut", Folder() / (name + ".cut"));
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "tests/programs/nc-texts-and-blocks/texts-in-comments/input.cut",
                Folder() / (twin + ".cut"));
  ServerSession server(Folder());
  SetPaths(server, kOptionFile, name + ".cut");
  server.Send("get SourceFile");
  EXPECT_EQ(server.ReplyTo("SourceFile"), "ok SourceFile \"" + (Folder() / (name + ".cut")).string() + "\"");
  server.Send("call Process");
  EXPECT_EQ(server.ReplyTo("Process"), "ok Process 0");
  EXPECT_NE(qvtest::ReadWholeFile(Folder() / (name + ".tap")).find("(POCKET 1)"), std::string::npos);
  EXPECT_FALSE(fs::exists(Folder() / (twin + ".tap")));

  server.Send(R"(put SourceFile "a\u0000b.cut")");
  EXPECT_TRUE(StartsWith(server.ReplyTo("SourceFile"), "error SourceFile 0x80070057 "));
  server.Send("get SourceFile");
  EXPECT_EQ(server.ReplyTo("SourceFile"), "ok SourceFile \"" + (Folder() / (name + ".cut")).string() + "\"");
  EXPECT_EQ(server.Finish().exitCode, 0);
}

// A run stopped by Terminate or by the end of the client's input, at any
// moment of the run (the option file's update, the reading, the writing),
// reports the stop: never what its components made of being stopped midway
// (a record cut short, an unexpected end).
TEST_F(ServerModeTest, AStoppedRunIsReportedAsAStopWhenEverItComes) {
  std::ofstream(Folder() / "long.cut", std::ios::binary) << trdtest::MovesToolpath(100000).Ascii();
  const std::chrono::milliseconds instants[] = {0ms, 2ms, 10ms, 30ms, 60ms, 100ms, 200ms};
  for (const bool endOfInput : {false, true})
    for (const std::chrono::milliseconds instant : instants) {
      SCOPED_TRACE(std::string(endOfInput ? "end of input" : "Terminate") + " after " +
                   std::to_string(instant.count()) + " ms");
      fs::remove(Folder() / "long.tap");
      fs::remove(Folder() / "long.err");
      ServerSession server(Folder());
      SetPaths(server, kOptionFile, "long.cut");
      server.Send("call Process");
      std::this_thread::sleep_for(instant);
      std::string reply;
      Lines events;
      if (endOfInput) {
        EXPECT_EQ(server.Finish().exitCode, 0);
        const Lines& output = server.Output();
        const auto answer = std::find_if(output.begin(), output.end(), [](const std::string& line) {
          return StartsWith(line, "error Process") || StartsWith(line, "ok Process");
        });
        ASSERT_NE(answer, output.end()) << ::testing::PrintToString(output);
        reply = *answer;
        events = server.TakeEvents();
      } else {
        server.Send("call Terminate");
        EXPECT_EQ(server.ReplyTo("Terminate"), "ok Terminate");
        reply = server.ReplyTo("Process");
        events = server.TakeEvents();
        EXPECT_EQ(server.Finish().exitCode, 0);
      }
      ASSERT_EQ(CountStarting(events, "event OnCompleted "), 1u) << ::testing::PrintToString(events);
      if (reply == "ok Process 0") {
        // Finished before the stop came: the run's NC file, whole.
        EXPECT_EQ(CountStarting(events, "event OnError "), 0u) << ::testing::PrintToString(events);
        EXPECT_NE(qvtest::ReadWholeFile(Folder() / "long.tap").find("M30"), std::string::npos);
        continue;
      }
      EXPECT_EQ(reply, "error Process 0x80004004 \"The run was stopped\"");
      EXPECT_EQ(CountStarting(events, "event OnError "), 1u) << ::testing::PrintToString(events);
      EXPECT_EQ(CountStarting(events, "event OnError -4 \"The run was stopped\" "), 1u)
          << ::testing::PrintToString(events);
      EXPECT_EQ(LastToken(events.back()), "-4");
      EXPECT_FALSE(fs::exists(Folder() / "long.tap"));
    }
}

}  // namespace
