// The stream writer against a recording engine: which commands are held
// back, when they go out, where parameters land, and what a stop leaves.
#include "pathinput/trdStreamWriter.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/testing/RecordingEngine.h"

namespace {

using trdtest::RecordingEngine;

// Writer calls in a short form: "PS" starts a command, "X=1" adds a
// parameter to the current command, "X=1>TP" one addressed to TP, "cancel"
// withdraws the current command.
void Feed(trdStreamWriter& writer, std::initializer_list<std::u16string_view> calls) {
  for (std::u16string_view call : calls) {
    if (call == u"cancel") {
      writer.CancelCommand();
      continue;
    }
    const std::size_t equals = call.find(u'=');
    if (equals == std::u16string_view::npos) {
      writer.StartCommand(call);
      continue;
    }
    const std::size_t arrow = call.find(u'>');
    const std::u16string_view value =
        call.substr(equals + 1, arrow == std::u16string_view::npos ? arrow : arrow - equals - 1);
    const std::u16string_view target =
        arrow == std::u16string_view::npos ? std::u16string_view() : call.substr(arrow + 1);
    writer.AddString(call.substr(0, equals), value, target);
  }
}

struct StreamCase {
  const char* what;
  std::initializer_list<std::u16string_view> calls;
  const char* trace;  // of the calls, then EndProgram
};

// What each sequence of writer calls sends to the engine.
const StreamCase kStreamCases[] = {
    {"a toolpath start goes out when the command after its first MS starts",
     {u"PS", u"TP", u"OW", u"MS", u"LM", u"X=1", u"PE"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
     "BeginCommand MS\nEndCommand MS\nBeginCommand LM\nAddParam X 1\nEndCommand LM\n"
     "BeginCommand PE\nEndCommand PE\nEndProcessing\n"},
    {"values found after MS still reach the program and toolpath start",
     {u"PS", u"XF=5>PS", u"LF", u"TN=3", u"TP", u"OW", u"XO=2>TP", u"MS", u"ZS=9>TP", u"TI=1>LT", u"LM"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nAddParam XF 5\nEndCommand PS\nBeginCommand LF\nAddParam TN 3\nAddParam TI 1\nEndCommand LF\n"
     "BeginCommand TP\nAddParam XO 2\nAddParam ZS 9\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
     "BeginCommand MS\nEndCommand MS\nBeginCommand LM\nEndCommand LM\nEndProcessing\n"},
    {"a program without TP and without a drilling cycle is sent whole at its end",
     {u"PS", u"LF", u"FE", u"F=100", u"LM", u"X=1", u"PE"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand LF\nEndCommand LF\nBeginCommand FE\nAddParam F 100\n"
     "EndCommand FE\nBeginCommand LM\nAddParam X 1\nEndCommand LM\nBeginCommand PE\nEndCommand PE\nEndProcessing\n"},
    {"MS and OW outside buffering go out in their place",
     {u"PS", u"TP", u"OW", u"MS", u"LM", u"OW", u"O1=1", u"MS", u"RM"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
     "BeginCommand MS\nEndCommand MS\nBeginCommand LM\nEndCommand LM\nBeginCommand OW\nAddParam O1 1\n"
     "EndCommand OW\nBeginCommand MS\nEndCommand MS\nBeginCommand RM\nEndCommand RM\nEndProcessing\n"},
    {"an empty data command is not sent from the buffer; a direct one is",
     {u"PS", u"DT", u"DT", u"DE=1", u"TP", u"OW", u"MS", u"DT", u"LM"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand DT\nAddParam DE 1\nEndCommand DT\nBeginCommand TP\n"
     "EndCommand TP\nBeginCommand OW\nEndCommand OW\nBeginCommand MS\nEndCommand MS\nBeginCommand DT\n"
     "EndCommand DT\nBeginCommand LM\nEndCommand LM\nEndProcessing\n"},
    {"a drilling cycle is replayed at its end, never before the start of processing",
     {u"PS", u"SY", u"SJ=A", u"CS", u"CY", u"X=1", u"MM", u"Y=2>CD", u"CY", u"EY", u"CR"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand SY\nAddParam SJ A\nEndCommand SY\nBeginCommand CS\n"
     "AddParam Y 2\nEndCommand CS\nBeginCommand CY\nAddParam X 1\nEndCommand CY\nBeginCommand MM\nEndCommand MM\n"
     "BeginCommand CY\nEndCommand CY\nBeginCommand EY\nEndCommand EY\nBeginCommand CR\nEndCommand CR\n"
     "EndProcessing\n"},
    {"while buffering, a target sent by an earlier replay is gone: the parameter is dropped",
     {u"PS", u"TP", u"SY", u"EY", u"CO", u"OT=4>TP", u"CR", u"SY", u"TI=1>TP"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand SY\nEndCommand SY\n"
     "BeginCommand EY\nEndCommand EY\nBeginCommand CO\nAddParam OT 4\nEndCommand CO\nBeginCommand CR\n"
     "EndCommand CR\nBeginCommand SY\nEndCommand SY\nEndProcessing\n"},
    {"outside buffering a target is ignored: the open command takes the parameter",
     {u"PS", u"TP", u"OW", u"MS", u"LM", u"OT=2>TP", u"FE", u"XX=1>PS"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
     "BeginCommand MS\nEndCommand MS\nBeginCommand LM\nAddParam OT 2\nEndCommand LM\nBeginCommand FE\n"
     "AddParam XX 1\nEndCommand FE\nEndProcessing\n"},
    {"a withdrawn direct command gets no end; a withdrawn buffered one stays",
     {u"PS", u"TP", u"OW", u"MS", u"CC", u"cancel", u"FC", u"CU=OFF", u"TP", u"CC", u"cancel", u"OW", u"MS", u"LM"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
     "BeginCommand MS\nEndCommand MS\nBeginCommand CC\nBeginCommand FC\nAddParam CU OFF\nEndCommand FC\n"
     "BeginCommand TP\nEndCommand TP\nBeginCommand CC\nEndCommand CC\nBeginCommand OW\nEndCommand OW\n"
     "BeginCommand MS\nEndCommand MS\nBeginCommand LM\nEndCommand LM\nEndProcessing\n"},
    {"a command open while the next toolpath start is held ends before that start goes out",
     {u"PS", u"TP", u"OW", u"MS", u"LM", u"X=1", u"TP", u"X=2", u"OW", u"MS", u"RM"},
     "StartProcessing name=\"P1\" units=\"MM\" multiaxis=0\n"
     "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
     "BeginCommand MS\nEndCommand MS\nBeginCommand LM\nAddParam X 1\nEndCommand LM\nBeginCommand TP\n"
     "AddParam X 2\nEndCommand TP\nBeginCommand OW\nEndCommand OW\nBeginCommand MS\nEndCommand MS\n"
     "BeginCommand RM\nEndCommand RM\nEndProcessing\n"},
};

class StreamWriterTest : public ::testing::Test {
 protected:
  StreamWriterTest() {
    writer_.SetEngine(engine_.Get());
    writer_.Reset();
    writer_.SetRootAttribute(u"name", u"P1");
    writer_.SetRootAttribute(u"units", u"MM");
  }
  // One program of the table, from a fresh start: the engine's trace and an
  // empty buffer at its end.
  void ExpectTrace(const StreamCase& c) {
    engine_->trace.clear();
    writer_.Reset();
    writer_.SetRootAttribute(u"name", u"P1");
    writer_.SetRootAttribute(u"units", u"MM");
    Feed(writer_, c.calls);
    writer_.EndProgram();
    EXPECT_EQ(engine_->trace, c.trace) << c.what;
    EXPECT_EQ(writer_.BufferedCount(), 0u) << c.what;
  }
  qvcom::ComPtr<RecordingEngine> engine_ = qvcom::MakeObject<RecordingEngine>();
  trdStreamWriter writer_;
};

TEST_F(StreamWriterTest, HoldsEachToolpathStartUntilItsWorkplaneAndMoves) {
  const auto& cases = kStreamCases;
  for (const StreamCase& c : cases) {
    ExpectTrace(c);
  }
}

TEST_F(StreamWriterTest, ABufferSpilledAtEveryCommandSendsWhatOneInMemoryWould) {
  // With a bound of 0 every buffered command but the last leaves memory as
  // the next one comes; parameters for the spilled ones come later.
  writer_.SetMemoryBound(0);
  for (const StreamCase& c : kStreamCases) {
    ExpectTrace(c);
  }
}

TEST_F(StreamWriterTest, ALongHeldStartKeepsItsOrderItsLateParametersAndItsBoundWhenSpilled) {
  // A program whose commands wait to its end, with values for PS, the tool
  // change and TP given long after those went to the spill store.
  std::size_t mostInMemory = 0;
  const auto feed = [&mostInMemory](trdStreamWriter& writer) {
    writer.Reset();
    writer.SetRootAttribute(u"name", u"P1");
    Feed(writer, {u"PS", u"LF", u"TN=3", u"TP", u"OW", u"CS"});
    for (int i = 0; i < 3000; ++i) {
      writer.StartCommand(i % 100 ? u"LM" : u"DT");
      if (i % 100) writer.AddReal(u"X", i * 0.25, {});
      if (i == 1500) writer.AddString(u"XF", u"5", u"PS");
      if (i == 2000) writer.AddString(u"TI", u"1", u"LT");
      if (i == 2500) writer.AddString(u"ZS", u"9", u"TP");
      if (i == 2600) writer.AddString(u"CD", u"2", u"CS");
      mostInMemory = std::max(mostInMemory, writer.BufferedCount() - writer.SpilledCount());
    }
    Feed(writer, {u"PE"});
    EXPECT_EQ(writer.BufferedCount(), 3006u);  // every command, PE included
    writer.EndProgram();
  };
  feed(writer_);
  const std::string inMemory = engine_->trace;
  EXPECT_EQ(mostInMemory, 3005u);
  EXPECT_NE(inMemory.find("BeginCommand PS\nAddParam XF 5\nEndCommand PS\n"), std::string::npos);
  EXPECT_NE(inMemory.find("AddParam TN 3\nAddParam TI 1\nEndCommand LF\n"), std::string::npos);
  // A real kept as its number reaches an engine without numbers as its text.
  EXPECT_NE(inMemory.find("BeginCommand LM\nAddParam X 0.25\nEndCommand LM\n"), std::string::npos);

  engine_->trace.clear();
  mostInMemory = 0;
  trdStreamWriter spilling;
  spilling.SetEngine(engine_.Get());
  spilling.SetMemoryBound(4096);
  feed(spilling);
  EXPECT_EQ(engine_->trace, inMemory);
  // A command takes several hundred bytes by the writer's estimate: a few
  // stay in memory, the rest went to the store.
  EXPECT_LE(mostInMemory, 8u);
  EXPECT_EQ(spilling.BufferedCount(), 0u);
}

TEST(StreamWriter, ParamsGoUnderBindingsAndRealsAsNumbersBufferedOrNot) {
  const auto engine = qvcom::MakeObject<trdtest::RecordingNumbersEngine>();
  trdStreamWriter writer;
  writer.SetEngine(engine.Get());
  writer.Reset();
  Feed(writer, {u"PS", u"TP", u"OW", u"MS"});
  writer.AddReal(u"X", 1.5, {});  // buffered: replayed as its number too
  Feed(writer, {u"LM"});
  writer.AddReal(u"X", 2.25, {});
  writer.AddReal(u"Y", -0.1, u"TP");  // the open command takes it, whatever the target
  Feed(writer, {u"LM"});
  writer.AddReal(u"X", 3.0, {});
  Feed(writer, {u"MM"});
  writer.AddString(u"MM", u"LIN", {});  // texts too go under the binding
  writer.AddString(u"X", u"4", {});
  writer.EndProgram();
  EXPECT_EQ(engine->CommandCalls(),
            "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
            "BeginCommand MS\nBindParam X 0\nAddRealParam 0 1.5\nEndCommand MS\nBeginCommand LM\nAddRealParam 0 2.25\n"
            "BindParam Y 1\nAddRealParam 1 -0.1\nEndCommand LM\nBeginCommand LM\nAddRealParam 0 3\nEndCommand LM\n"
            "BeginCommand MM\nBindParam MM 2\nAddTextParam 2 LIN\nAddTextParam 0 4\nEndCommand MM\n");
}

// A name's binding is found again by a table of recent short names: many
// names, whose places in it collide, and long names keep one binding each.
TEST(StreamWriter, EachNameKeepsOneBindingAmongMany) {
  trdStreamWriter writer;
  std::vector<std::u16string> names;
  for (char16_t a = u'A'; a <= u'Z'; ++a) {
    names.push_back(std::u16string(1, a));
    names.push_back(std::u16string{a, u'X'});
    names.push_back(std::u16string{a, u'1', u'Z'});
    names.push_back(std::u16string{a, u'L', u'O', u'N', u'G'});
  }
  std::vector<std::int32_t> bindings;
  for (const std::u16string& name : names) bindings.push_back(writer.BindName(name));
  std::vector<std::int32_t> distinct = bindings;
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = names.size(); i-- > 0;) EXPECT_EQ(writer.BindName(names[i]), bindings[i]) << i;
}

TEST(StreamWriter, BoundNamesGiveAPointInOneCallOnceNothingIsBufferedAndOneByOneAtAReplay) {
  const auto engine = qvcom::MakeObject<trdtest::RecordingNumbersEngine>();
  trdStreamWriter writer;
  const std::int32_t x = writer.BindName(u"X");
  const std::int32_t names[] = {x, writer.BindName(u"Y"), writer.BindName(u"Z")};
  EXPECT_EQ(writer.BindName(u"X"), x);
  const std::int32_t label = writer.BindName(u"MM");
  const std::int32_t nameless = writer.BindName(u"");
  const auto point = [&](double x0) {
    const double values[] = {x0, 0.5, -1};
    writer.AddBoundReals(names, values, 3);
  };
  // Two runs: the writer's bindings outlive a run, and the engine set anew
  // binds the names anew (its own bindings: X, Y, Z, MM in the order asked).
  for (const int first : {0, 4}) {
    SCOPED_TRACE(first);
    engine->trace.clear();
    writer.SetEngine(engine.Get());
    writer.Reset();
    Feed(writer, {u"PS", u"TP", u"OW", u"MS"});
    point(1.5);  // buffered: replayed one by one, as numbers under the bindings
    Feed(writer, {u"MM"});
    writer.AddBoundString(label, u"LIN");
    Feed(writer, {u"LM"});
    point(2.25);
    writer.AddBoundString(nameless, u"lost");  // refused, as a nameless AddString
    writer.EndProgram();
    const auto n = [first](int offset) { return std::to_string(first + offset); };
    EXPECT_EQ(engine->CommandCalls(),
              "BeginCommand PS\nEndCommand PS\nBeginCommand TP\nEndCommand TP\nBeginCommand OW\nEndCommand OW\n"
              "BeginCommand MS\nBindParam X " +
                  n(0) + "\nAddRealParam " + n(0) + " 1.5\nBindParam Y " + n(1) + "\nAddRealParam " + n(1) +
                  " 0.5\nBindParam Z " + n(2) + "\nAddRealParam " + n(2) +
                  " -1\nEndCommand MS\n"
                  "BeginCommand MM\nBindParam MM " +
                  n(3) + "\nAddTextParam " + n(3) +
                  " LIN\nEndCommand MM\n"
                  "BeginCommand LM\nAddRealParams 3\nAddRealParam " +
                  n(0) + " 2.25\nAddRealParam " + n(1) + " 0.5\nAddRealParam " + n(2) + " -1\nEndCommand LM\n");
  }
}

// A move's commands in one call each reach the engine only where nothing is
// held and the engine has bound the names; the engine sees what the
// separate calls give it, also when it refuses one of them midway.
TEST(StreamWriter, MovesInOneCallEachGiveTheEngineWhatSeparateCallsGive) {
  const auto run = [](bool combined, int refuseCall, int* combinedCalls) {
    const auto engine = qvcom::MakeObject<trdtest::RecordingNumbersEngine>();
    engine->refuseCall = refuseCall;
    trdStreamWriter writer;
    const std::int32_t names[] = {writer.BindName(u"X"), writer.BindName(u"Y"), writer.BindName(u"Z")};
    const std::int32_t label = writer.BindName(u"MM");
    const std::int32_t nameless = writer.BindName(u"");
    writer.SetEngine(engine.Get());
    writer.Reset();
    double x = 0.0;
    const auto move = [&](std::u16string_view code, std::int32_t labelName = -1) {
      const double values[] = {x += 0.5, 2.0, -1.0};
      const std::int32_t name = labelName < 0 ? label : labelName;
      if (combined) {
        writer.StartCommandWithString(u"MM", name, u"LIN");
        writer.StartCommandWithReals(code, names, values, 3);
      } else {
        writer.StartCommand(u"MM");
        writer.AddBoundString(name, u"LIN");
        writer.StartCommand(code);
        writer.AddBoundReals(names, values, 3);
      }
    };
    try {
      // Held: the start, a tool change, a cycle; then open moves.
      Feed(writer, {u"PS", u"LF", u"TP", u"OW"});
      move(u"LM");
      Feed(writer, {u"MS"});
      move(u"LM");
      move(u"RM");
      move(u"LM", nameless);
      Feed(writer, {u"LT"});
      move(u"LM");
      Feed(writer, {u"TP", u"OW", u"MS"});
      move(u"LM");
      move(u"CD");  // a cycle code starts holding again
      Feed(writer, {u"EY"});
      move(u"LM");
      writer.EndProgram();
    } catch (const utlReportedError& stopped) {
      EXPECT_EQ(stopped.FiledBy(), trdStreamWriter::kEngineStopped);
    }
    if (combinedCalls) *combinedCalls = engine->combinedCalls;
    return engine->trace;
  };
  int combinedCalls = 0;
  const std::string separate = run(false, 0, nullptr);
  EXPECT_EQ(run(true, 0, &combinedCalls), separate);
  EXPECT_GE(combinedCalls, 6);
  const auto lines = static_cast<int>(std::count(separate.begin(), separate.end(), '\n'));
  for (int refused = 1; refused <= lines; ++refused) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(run(true, refused, nullptr), run(false, refused, nullptr));
  }
}

TEST(StreamWriter, ASpilledBufferSendsItsValuesUnderBindingsAndItsRealsAsNumbers) {
  // Past the bound every command goes to the spill store as it comes; at the
  // replay an engine that takes numbers gets them as it gets them outside
  // buffering. A parameter for a command that had gone comes as its text.
  const auto engine = qvcom::MakeObject<trdtest::RecordingNumbersEngine>();
  trdStreamWriter writer;
  writer.SetEngine(engine.Get());
  writer.SetMemoryBound(0);
  writer.Reset();
  Feed(writer, {u"PS", u"LF", u"TN=3", u"TP", u"MS"});
  writer.AddReal(u"X", 1.5, {});
  writer.AddReal(u"ZS", -0.1, u"TP");
  Feed(writer, {u"LM"});
  writer.AddReal(u"X", 2.25, {});
  const std::int32_t yz[] = {writer.BindName(u"Y"), writer.BindName(u"Z")};
  const double values[] = {0.5, -1};
  writer.AddBoundReals(yz, values, 2);
  writer.AddInteger(u"X", 7, u"LT");
  Feed(writer, {u"MM", u"MM=LIN", u"DT"});
  EXPECT_EQ(writer.SpilledCount(), 7u);
  writer.EndProgram();
  EXPECT_EQ(engine->CommandCalls(),
            "BeginCommand PS\nEndCommand PS\nBeginCommand LF\nBindParam TN 0\nAddTextParam 0 3\nAddParam X 7\n"
            "EndCommand LF\nBeginCommand TP\nAddParam ZS -0.10000000000000000555\nEndCommand TP\n"
            "BeginCommand MS\nBindParam X 1\nAddRealParam 1 1.5\nEndCommand MS\nBeginCommand LM\nAddRealParam 1 2.25\n"
            "BindParam Y 2\nAddRealParam 2 0.5\nBindParam Z 3\nAddRealParam 3 -1\nEndCommand LM\n"
            "BeginCommand MM\nBindParam MM 4\nAddTextParam 4 LIN\nEndCommand MM\n");
  EXPECT_EQ(writer.BufferedCount(), 0u);
}

// A command reaches the engine after the CLDATA record it came from, whether
// it went straight (alone or in a combined call), waited in memory or waited
// in the spill store: an axis limit met at its replay names that record. A
// data command that received nothing still stays out when it has a record.
TEST(StreamWriter, EachCommandFollowsItsRecordStraightHeldOrSpilled) {
  for (const std::size_t bound : {trdStreamWriter::kMemoryBound, std::size_t{0}}) {
    SCOPED_TRACE(bound);
    const auto engine = qvcom::MakeObject<trdtest::RecordingNumbersEngine>();
    engine->tracesRecords = true;
    trdStreamWriter writer;
    writer.SetEngine(engine.Get());
    writer.SetMemoryBound(bound);
    writer.Reset();
    const std::int32_t x[] = {writer.BindName(u"X")};
    const double one[] = {1.0};
    Feed(writer, {u"PS"});  // before any record
    writer.SetRecord(8);
    Feed(writer, {u"TP", u"DT"});
    writer.SetRecord(9);
    Feed(writer, {u"OW"});
    writer.SetRecord(11);
    Feed(writer, {u"FR", u"X=50"});
    writer.SetRecord(13);
    Feed(writer, {u"MS", u"MM", u"MM=RAP"});
    writer.StartCommandWithReals(u"RM", x, one, 1);
    writer.SetRecord(15);
    // Told before the combined call that ends RM too: the engine takes a
    // record at a command's begin, so RM keeps 13.
    writer.StartCommandWithReals(u"LM", x, one, 1);
    writer.StartCommandWithReals(u"LM", x, one, 1);  // the same record: told once
    writer.EndProgram();
    EXPECT_EQ(engine->CommandCalls(),
              "BeginCommand PS\nEndCommand PS\nBeginRecord 8\nBeginCommand TP\nEndCommand TP\n"
              "BeginRecord 9\nBeginCommand OW\nEndCommand OW\nBeginRecord 11\nBeginCommand FR\nBindParam X 0\n"
              "AddTextParam 0 50\nEndCommand FR\nBeginRecord 13\nBeginCommand MS\nEndCommand MS\n"
              "BeginCommand MM\nBindParam MM 1\nAddTextParam 1 RAP\nEndCommand MM\nBeginCommand RM\n"
              "AddRealParams 1\nAddRealParam 0 1\nBeginRecord 15\nEndCommand RM\nBeginCommand LM\nAddRealParams 1\n"
              "AddRealParam 0 1\nEndCommand LM\nBeginCommand LM\nAddRealParams 1\nAddRealParam 0 1\nEndCommand LM\n");
  }
}

TEST_F(StreamWriterTest, NothingReachesTheEngineWhileTheStartIsHeld) {
  Feed(writer_, {u"PS", u"TP", u"OW", u"MS"});
  EXPECT_EQ(engine_->trace, "");
  EXPECT_EQ(writer_.BufferedCount(), 4u);
  Feed(writer_, {u"LM"});
  EXPECT_EQ(writer_.BufferedCount(), 0u);
  EXPECT_NE(engine_->trace.find("BeginCommand LM\n"), std::string::npos);
}

TEST_F(StreamWriterTest, TheProgramsAttributesOpenTheRun) {
  writer_.SetRootAttribute(u"multiaxis", u"1");
  writer_.SetRootAttribute(u"name", u"Bracket <12>");
  Feed(writer_, {u"PS", u"PE"});
  writer_.EndProgram();
  EXPECT_EQ(engine_->trace.substr(0, engine_->trace.find('\n')),
            "StartProcessing name=\"Bracket <12>\" units=\"MM\" multiaxis=1");
  // A second run on the same writer starts its own processing.
  engine_->trace.clear();
  writer_.Reset();
  Feed(writer_, {u"PS", u"PE"});
  writer_.EndProgram();
  EXPECT_EQ(engine_->trace,
            "StartProcessing name=\"\" units=\"\" multiaxis=0\nBeginCommand PS\nEndCommand PS\nBeginCommand PE\n"
            "EndCommand PE\nEndProcessing\n");
}

TEST_F(StreamWriterTest, AnEngineThatRefusesStopsTheWriterAt777) {
  // Calls: 1 StartProcessing, 2-3 PS, 4-5 TP, 6-7 OW, 8-9 MS, 10 Begin LM.
  for (int refused : {1, 3, 10}) {
    engine_ = qvcom::MakeObject<RecordingEngine>();
    engine_->refuseCall = refused;
    writer_.SetEngine(engine_.Get());
    writer_.Reset();
    int thrown = 0;
    try {
      Feed(writer_, {u"PS", u"TP", u"OW", u"MS", u"LM", u"X=1", u"PE"});
      writer_.EndProgram();
    } catch (const utlReportedError& stop) {
      thrown = stop.FiledBy();
    }
    EXPECT_EQ(thrown, trdStreamWriter::kEngineStopped) << refused;
    // The refused call is the last one the engine sees.
    EXPECT_EQ(std::count(engine_->trace.begin(), engine_->trace.end(), '\n'), refused) << refused;
    EXPECT_EQ(engine_->trace.find("EndProcessing"), std::string::npos);
  }
}

TEST(StreamWriter, WithoutAnEngineItStopsInsteadOfCalling) {
  trdStreamWriter writer;
  writer.Reset();
  writer.StartCommand(u"PS");
  EXPECT_THROW(writer.EndProgram(), utlReportedError);
}

TEST_F(StreamWriterTest, AnEmptyParameterNameIsRefused) {
  Feed(writer_, {u"PS"});
  EXPECT_EQ(writer_.AddString(u"", u"x", {}), qvcom::E_FAIL);
  writer_.EndProgram();
  EXPECT_EQ(engine_->trace.find("AddParam"), std::string::npos);
}

}  // namespace
