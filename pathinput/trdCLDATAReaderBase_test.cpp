// The record logic shared by the readers, driven through ASCII CLDATA:
// the record loop, motion modes, drilling cycles, hand-coded records and
// word handlers.
#include <functional>

#include <gtest/gtest.h>

#include "engine/commands/corCommandCatalogue.h"
#include "pathinput/testing/AsciiRun.h"
#include "pathinput/testing/CldataBinary.h"
#include "pathinput/testing/CldataText.h"
#include "pathinput/testing/ModelCompare.h"
#include "pathinput/testing/StreamToolpath.h"

namespace {

using trdtest::A;
using trdtest::AsciiRunner;
using trdtest::CldataText;
using trdtest::F;
using trdtest::I;
using trdtest::Int;
using trdtest::Real;
using trdtest::Text;
using trdtest::TextAt;

CldataText Fedrat(double feed) {
  CldataText text;
  text.Record(2000, 1009, {F(feed), I(315)});
  return text;
}

CldataText& Loadtl(CldataText& text, double number) {
  return text.Record(2000, 1055, {F(number), I(0), F(10), I(0), F(6), I(0), F(0), F(0)});
}

TEST(ReaderLoop, AFileOfOnlyTheEndRecordIsAnEmptyProgram) {
  AsciiRunner runner;
  const auto run = runner.Read(CldataText().Fini().Text());
  ASSERT_TRUE(run.completed);
  EXPECT_EQ(run.listing,
            "<PROGRAM xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" ver=\"3, 0\" commtotal=\"2\" multiaxis=\"0\" "
            "units=\"\" name=\"\">\n  \n<PS/>\n<PE/>\n</PROGRAM>\n");
  EXPECT_TRUE(run.messages.empty());
}

TEST(ReaderLoop, EveryTruncatedFileFailsWithAMessage) {
  CldataText text = Fedrat(100);
  text.Directive("TOOLPATH P").Record(2000, 1030, {I(89)}).Goto({1, 2, 3, 4, 5, 6}).Motion(5000, 6, {7, 8, 9});
  text.Record(2000, 1054, {I(153), F(-5), F(1), F(0), F(50), F(0), F(2)}).Goto({1, 1, 0}).Fini();
  const std::string& whole = text.Text();
  const std::size_t lastSeparator = whole.rfind(';');
  AsciiRunner runner;
  for (std::size_t length = 0; length < whole.size(); ++length) {
    // An exact-size copy: a read past its end is a memory error.
    const std::vector<char> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const auto run = runner.Read(std::string_view(bytes.data(), bytes.size()));
    EXPECT_EQ(run.completed, length > lastSeparator) << length;
    if (!run.completed) {
      ASSERT_FALSE(run.messages.empty()) << length;
      EXPECT_EQ(run.messages.back().rfind("error -65", 0), 0u) << length << ": " << run.messages.back();
      EXPECT_EQ(run.listing.find("\n<PE"), std::string::npos) << length;
    }
  }
}

// A record longer than any CLDATA writes ends the reading with its own
// message, in either encoding, instead of being walked to the file's end
// (a valid start followed by gigabytes of one byte).
TEST(ReaderLoop, ARecordBeyondTheBoundFailsTheReading) {
  const trdtest::CldataProgram program = trdtest::MovesToolpath(3);
  const std::string ascii = program.Ascii() + std::string((16 << 20) + 2, 'x');
  // A segment that goes on (0x81), its 128 bytes and its trailing byte,
  // again and again: one record.
  std::string segment(130, '\x05');
  segment[0] = '\x81';
  std::string binary = program.Binary();
  for (std::size_t length = 0; length < (17u << 20); length += segment.size()) binary += segment;
  const std::string expected = "A record of the input file is longer than 16777216 bytes";
  const auto asciiRun = AsciiRunner().Read(ascii);
  EXPECT_FALSE(asciiRun.completed);
  ASSERT_FALSE(asciiRun.messages.empty());
  EXPECT_NE(asciiRun.messages.back().find(expected), std::string::npos) << asciiRun.messages.back();
  const auto binaryRun = trdtest::BinaryRunner().Read(binary);
  EXPECT_FALSE(binaryRun.completed);
  ASSERT_FALSE(binaryRun.messages.empty());
  EXPECT_NE(binaryRun.messages.back().find(expected), std::string::npos) << binaryRun.messages.back();
}

TEST(ReaderLoop, ReportsProgressInStepsOfFivePercent) {
  CldataText text;
  for (int i = 0; i < 99; ++i) text.Record(2000, 5, {});
  AsciiRunner runner;
  const auto run = runner.Read(text.Fini().Text());
  ASSERT_TRUE(run.completed);
  // After each record the next header is read: positions 2 to 100 of 100.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{2, 100}};
  for (std::uint32_t position = 6; position < 100; position += 5) expected.emplace_back(position, 100);
  EXPECT_EQ(run.progress, expected);
}

TEST(ReaderLoop, PollsForAStopBeforeEveryRecord) {
  CldataText text = Fedrat(100);
  text.Goto({1, 2, 3}).Record(2000, 5, {}).Goto({4, 5, 6}).Fini();
  AsciiRunner runner;
  const auto whole = runner.Read(text.Text());
  EXPECT_EQ(whole.terminationChecks, 4);

  const auto stopped = runner.Read(text.Text(), 3);
  EXPECT_FALSE(stopped.completed);
  EXPECT_EQ(stopped.commands, "PS FE MM LM");
  ASSERT_EQ(stopped.messages.size(), 1u);
  EXPECT_EQ(stopped.messages[0], "error 6219 CLDATA reading error!\\nProcessing has terminated");
}

TEST(ReaderLoop, EveryPassStartsFromTheSameState) {
  // Workplanes, tool change, multi-axis state, motion mode and a pending
  // cycle are all left behind by this file...
  CldataText first;
  first.Record(9000, 2, {I(1)});
  first.Record(28000, 1,
               {I(0), I(0), F(5), F(0), F(0), F(0), F(1), F(0), F(-1), F(0), F(0), F(0), F(0), F(1), I(0), I(0), I(0)});
  Loadtl(first, 1).Record(2000, 17, {});
  first.Record(2000, 1054, {I(153), F(-5), F(1), F(0), F(50), F(0), F(2)}).Fini();
  // ...and must not reach this one.
  CldataText second;
  Loadtl(second, 2).Record(2000, 1094, {F(3)});
  second.Directive("TOOLPATH T").Record(2000, 1054, {I(153), F(-5), F(1), F(0), F(50), F(0), F(2)});
  second.Goto({1, 2, 3}).Fini();

  AsciiRunner fresh;
  const auto expected = fresh.Read(second.Text());
  AsciiRunner reused;
  reused.Read(first.Text());
  const auto again = reused.Read(second.Text());
  EXPECT_EQ(again.listing, expected.listing);
  EXPECT_EQ(TextAt(again.document, u"/PROGRAM/SY/RT"), "0");  // SZ 3 − Z 3 in the machine's own coordinates
  EXPECT_EQ(again.commands, "PS LF TP MS SY MM BR CD CY MM EY PE");
}

// The record map is asked once per run of records of one kind; a run with
// another map, or after a record of another kind, asks again.
TEST(ReaderLoop, RecordsAreLookedUpInTheMapOfTheRun) {
  CldataText text = Fedrat(100);
  text.Goto({1, 2, 3}).Goto({4, 5, 6}).Record(2000, 1030, {I(89)}).Goto({7, 8, 9}).Fini();
  AsciiRunner runner;
  const auto standard = runner.Read(text.Text());
  EXPECT_EQ(standard.commands, "PS FE MM LM MM LM CO MM LM PE");

  // A map that knows only the feed: every other record is unknown.
  trdRecordMap feedOnly;
  feedOnly.AddRecord(2000, 1009, trdRecordDescriptor::kHandCoded);
  runner.Reader().SetRecordMap(&feedOnly);
  const auto other = runner.Read(text.Text());
  EXPECT_EQ(other.commands, "PS FE PE");
  EXPECT_EQ(other.messages.size(), 4u);
}

struct MotionCase {
  const char* what;
  std::function<void(CldataText&)> records;
  const char* commands;
};

TEST(Motion, TheModeDecidesTheCommands) {
  const MotionCase cases[] = {
      {"rapid applies to one motion record",
       [](CldataText& t) {
         t.Record(2000, 5, {}).Goto({1, 1, 1, 2, 2, 2}).Goto({3, 3, 3});
       },
       "PS MM RM RM MM LM PE"},
      {"a circle ends with EC",
       [](CldataText& t) {
         // About (-5, 0, 0) through the origin, where the tool stands.
         t.Record(3000, 2, {I(0), I(0), I(0), I(0), I(0), F(-5), F(0), F(0), F(0), F(0), F(1), F(5)});
         t.Goto({-5, 5, 0, -10, 0, 0});
       },
       "PS CI CM EC PE"},
      {"continuations take the same code",
       [](CldataText& t) {
         t.Record(2000, 1009, {F(100), I(315)}).Goto({1, 1, 1}).Motion(5000, 6, {2, 2, 2, 3, 3, 3});
       },
       "PS FE MM LM LM LM PE"},
      {"a tool change makes the first move BR",
       [](CldataText& t) {
         t.Record(2000, 1009, {F(100), I(315)});
         Loadtl(t, 1).Goto({1, 1, 1, 2, 2, 2, 3, 3, 3});
       },
       "PS FE LF MM BR MM LM LM PE"},
      {"a spline's points are SM",
       [](CldataText& t) {
         t.Record(3000, 0, {I(0), I(0), I(0), I(3)}).Goto({1, 1, 1, 2, 2, 2});
       },
       "PS SB SM SM PE"},
      {"position only writes no move",
       [](CldataText& t) {
         t.Record(2000, 17, {}).Goto({1, 1, 1, 2, 2, 2});
       },
       "PS PE"},
      {"a motion before any mode is linear",
       [](CldataText& t) {
         t.Goto({1, 1, 1});
       },
       "PS MM LM PE"},
      {"a stray continuation of class 32000 is read as its motion",
       [](CldataText& t) {
         t.Motion(32000, 6, {1, 1, 1, 0, 0, 1});
       },
       "PS MM LM PE"},
  };
  for (const MotionCase& c : cases) {
    CldataText text;
    c.records(text);
    AsciiRunner runner;
    const auto run = runner.Read(text.Fini().Text());
    EXPECT_TRUE(run.completed) << c.what << ": " << (run.messages.empty() ? "" : run.messages.back());
    EXPECT_EQ(run.commands, c.commands) << c.what;
  }
}

TEST(Motion, PositionOnlyMovesTheCurrentPoint) {
  CldataText text;
  text.Record(2000, 17, {}).Goto({7, 8, 9});
  text.Record(3000, 2, {I(0), I(0), I(0), I(0), I(0), F(0), F(0), F(0), F(0), F(0), F(1), F(5)}).Fini();
  AsciiRunner runner;
  const auto run = runner.Read(text.Text());
  EXPECT_EQ(TextAt(run.document, u"/PROGRAM/CI/XB"), "7");
  EXPECT_EQ(TextAt(run.document, u"/PROGRAM/CI/ZB"), "9");
}

TEST(Motion, MultiAxisPointsCarryTheToolAxis) {
  CldataText text = Fedrat(100);
  text.Record(9000, 2, {I(1)}).Goto({1, 2, 3, 0, 0.6, 0.8}).Fini();
  AsciiRunner runner;
  const auto run = runner.Read(text.Text());
  EXPECT_EQ(run.commands, "PS FE MN MM LM PE");
  EXPECT_EQ(TextAt(run.document, u"/PROGRAM/LM/KT"), "0.80000000000000004441");
}

TEST(DrillingCycle, TakesItsValuesFromTheCycleRecordAndTheStores) {
  CldataText text;
  text.Record(29000, 0, {I(11), A("DQ"), F(3)});   // DQ: for the first cycle only
  text.Record(29000, 0, {I(6), A("HT"), F(1.5)});  // HT: for every cycle
  // Nine words: code, depth, three words up to DT, then the last four.
  const std::initializer_list<std::string> cycle = {I(153), F(-8), F(1), F(2), F(4), F(0), F(90), F(0), F(2)};
  text.Record(2000, 1054, cycle).Goto({10, 10, 5, 20, 10, 5, 30, 10, 5});
  text.Record(2000, 1054, cycle).Goto({40, 10, 5});
  text.Record(2000, 1054, {I(168), F(-8), F(0), F(90), F(0), F(2)}).Goto({50, 10, 5}).Fini();
  AsciiRunner runner;
  const auto run = runner.Read(text.Text());
  ASSERT_TRUE(run.completed) << run.messages.back();
  EXPECT_EQ(run.commands, "PS SY CD CY MM CY CY EY SY CD CY MM EY SY CT CY MM EY PE");
  const qvxml::Document& doc = run.document;
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/DQ"), "3");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[2]/DQ"), "4");  // nine words less five
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[2]/HT"), "1.5");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/BT"), "3.5");  // Z of the first hole above the hole top
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/DI"), "-11.5");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/DT"), "4");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/CF"), "90");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/CP"), "2");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/CD[1]/X"), "10");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[3]/PT"), "0");  // tapping always writes PT
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/PT"), "(none)");
}

// After a tool change the move to the first hole is a rapid to the cycle's
// clearance above the hole top, written after the cycle's data (SY) so that
// the option file knows the cycle it approaches; without a hole-top value
// the hole's point is its top (BT 0).
TEST(DrillingCycle, ToolChangeApproachesTheFirstHoleAtRapidAboveTheHoleTop) {
  CldataText text;
  Loadtl(text, 1);
  text.Record(2000, 1054, {I(163), F(5), F(5), F(315), F(100), F(0), F(2)}).Goto({10, 10, 8});
  Loadtl(text, 2);
  text.Record(29000, 0, {I(6), A("HT"), F(-3)});
  text.Record(2000, 1054, {I(163), F(5), F(5), F(315), F(100), F(0), F(2)}).Goto({20, 10, 1}).Fini();
  AsciiRunner runner;
  const auto run = runner.Read(text.Text());
  ASSERT_TRUE(run.completed) << run.messages.back();
  EXPECT_EQ(run.commands, "PS LF SY MM BR CS CY MM EY LT SY MM BR CS CY MM EY PE");
  const qvxml::Document& doc = run.document;
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/MM[1]/MM"), "RAP");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[1]/BT"), "0");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR[1]/Z"), "10");  // the point 8 is the top, 2 above it
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY[2]/BT"), "4");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR[2]/X"), "20");
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR[2]/Z"), "-1");  // the top -3, 2 above it
  EXPECT_EQ(TextAt(doc, u"/PROGRAM/CS[2]/Z"), "1");   // the cycle keeps the hole's point
}

// What a toolpath sets for its cycles (hole top, peck depth, dwell, retract
// mode) holds for the cycles of its own toolpath and tool: a later
// toolpath's holes, drilled with another tool or on a boss, are not to be
// drilled from an earlier toolpath's top, with its pecks, its dwell or its
// retract mode.
TEST(DrillingCycle, CycleSettingsHoldUntilTheNextToolpathOrToolChange) {
  struct Case {
    const char* what;
    std::function<void(CldataText&)> between;
    const char* bt;  // the second cycle's BT for its hole at Z10
    const char* ht;
    const char* pd;  // "(none)": none given
    const char* dw;
    const char* fc;
    const char* rf;  // a cycle-data word that only an option file reads
  } const cases[] = {
      {"the same toolpath", [](CldataText&) {}, "13", "-3", "2", "1.5", "PARTIAL_RETRACT", "7"},
      {"a new toolpath", [](CldataText& t) { t.Directive("TOOLPATH BOSS"); }, "0", "0", "(none)", "0", "(none)",
       "(none)"},
      {"a tool change", [](CldataText& t) { Loadtl(t, 2); }, "0", "0", "(none)", "0", "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    CldataText text;
    text.Record(29000, 0, {I(6), A("HT"), F(-3)});
    text.Record(29000, 0, {I(23), A("PECK"), F(2)});
    text.Record(29000, 0, {I(5), A("DWELL"), F(1.5)});
    text.Record(29000, 0, {I(27), A("RETRACT"), F(0)});
    text.Record(29000, 0, {I(25), A("RF"), F(7)});
    text.Record(2000, 1054, {I(163), F(5), F(5), F(315), F(100), F(0), F(2)}).Goto({10, 10, 0});
    c.between(text);
    text.Record(2000, 1054, {I(163), F(5), F(5), F(315), F(100), F(0), F(2)}).Goto({50, 50, 10}).Fini();
    AsciiRunner runner;
    const auto run = runner.Read(text.Text());
    ASSERT_TRUE(run.completed) << c.what << ": " << run.messages.back();
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[1]/BT"), "3") << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[1]/PD"), "2") << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[1]/FC"), "PARTIAL_RETRACT") << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[2]/BT"), c.bt) << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[2]/HT"), c.ht) << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/CY[2]/BT"), c.bt) << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[2]/PD"), c.pd) << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[2]/DW"), c.dw) << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[2]/FC"), c.fc) << c.what;
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/SY[2]/RF"), c.rf) << c.what;
  }
}

TEST(HandCoded, ToolChangesAndToolpathOffsets) {
  CldataText text;
  Loadtl(text, 1);
  Loadtl(text, 2).Record(2000, 1031, {F(900), I(0), I(59), I(0), I(0), I(0), F(2), I(0), I(0)});
  text.Directive("TOOLPATH P");
  text.Record(6000, 5, {I(0), I(0), F(12)});
  text.Record(6000, 4, {I(0), I(0), F(10)}).Record(6000, 5, {I(0), I(0), F(12)}).Fini();
  AsciiRunner runner;
  const auto run = runner.Read(text.Text());
  EXPECT_EQ(run.commands, "PS LF LT ON TP PE");
  EXPECT_EQ(TextAt(run.document, u"/PROGRAM/LT/TI"), "+0.200000000E+01");
  EXPECT_EQ(TextAt(run.document, u"/PROGRAM/ON/SE"), "CCW");
  EXPECT_EQ(TextAt(run.document, u"/PROGRAM/TP/OT[1]"), "12");
  EXPECT_EQ(TextAt(run.document, u"/PROGRAM/TP/OT[2]"), "11");
}

TEST(WordHandlers, CompensationOffReplacesTheCommandItsRecordStarted) {
  CldataText text;
  text.Directive("TOOLPATH P");
  text.Record(2000, 1007, {I(72)}).Fini();
  AsciiRunner runner;
  const auto run = runner.Read(text.Text());
  EXPECT_EQ(run.commands, "PS TP FC PE");
  EXPECT_NE(run.listing.find("commtotal=\"4\""), std::string::npos) << run.listing;
}

// The expanded-cycle record starts no command of its own: the command
// before it (a move and its feed) stays, in either encoding.
TEST(WordHandlers, TheExpandedCycleMarkWithdrawsNothing) {
  trdtest::CldataProgram program;
  program.Directive("TOOLPATH P").Record(29000, 0, {Int(21), Text("X"), Real(0)});
  program.Record(2000, 1009, {Real(100), Int(315)}).Goto({1, 2, 3});
  program.Record(29000, 0, {Int(21), Text("X"), Real(0)}).Fini();
  AsciiRunner ascii;
  trdtest::BinaryRunner binary;
  const auto fromAscii = ascii.Read(program.Ascii());
  const auto fromBinary = binary.Read(program.Binary());
  ASSERT_TRUE(fromAscii.completed) << fromAscii.messages.back();
  EXPECT_EQ(fromAscii.commands, "PS TP ST FE MS MM LM ST PE");
  EXPECT_EQ(TextAt(fromAscii.document, u"/PROGRAM/ST/ST"), "Expanded drilling cycle follows");
  EXPECT_EQ(TextAt(fromAscii.document, u"/PROGRAM/LM/X"), "1");
  EXPECT_NE(fromAscii.listing.find("commtotal=\"9\""), std::string::npos) << fromAscii.listing;
  EXPECT_EQ(trdtest::NormalizedModel(fromBinary.document), trdtest::NormalizedModel(fromAscii.document));
}

trdtest::CldataProgram& ToolChange(trdtest::CldataProgram& program) {
  return program.Record(2000, 1055, {Real(2), Int(0), Real(10), Int(0), Real(6), Int(0), Real(0), Real(0)});
}

// Reads the program in both encodings; each must give `commands` and the
// same model.
void ExpectBothEncodingsGive(const trdtest::CldataProgram& program, const std::string& commands,
                             const std::string& what, const std::function<void(const qvxml::Document&)>& check = {}) {
  AsciiRunner ascii;
  trdtest::BinaryRunner binary;
  const auto fromAscii = ascii.Read(program.Ascii());
  const auto fromBinary = binary.Read(program.Binary());
  ASSERT_TRUE(fromAscii.completed) << what << ": " << fromAscii.messages.back();
  ASSERT_TRUE(fromBinary.completed) << what << ": " << fromBinary.messages.back();
  EXPECT_EQ(fromAscii.commands, commands) << what;
  EXPECT_EQ(trdtest::NormalizedModel(fromBinary.document), trdtest::NormalizedModel(fromAscii.document)) << what;
  if (check) check(fromAscii.document);
}

// After a tool change the first move (MM "LIN" and BR) comes before the
// command that starts a curve or a cycle: between that start and its moves
// it would cancel the cycle on the machine or reset the arc's mode.
TEST(ToolChangePrelude, ComesBeforeTheStartOfAnArc) {
  trdtest::CldataProgram program;
  program.Record(2000, 1009, {Real(100), Int(315)}).Goto({5, 1, -1});
  ToolChange(program).Record(
      3000, 2,
      {Int(0), Int(0), Int(0), Int(0), Int(0), Real(5), Real(0), Real(-1), Real(0), Real(0), Real(1), Real(1)});
  program.Goto({5, -1, -1, 4, 0, -1}).Fini();
  ExpectBothEncodingsGive(program, "PS FE MM LM LF MM BR CI CM EC PE", "arc", [](const qvxml::Document& doc) {
    // The BR goes to the arc's start, the point before the tool change.
    EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR/X"), "5");
    EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR/Y"), "1");
    EXPECT_EQ(TextAt(doc, u"/PROGRAM/CI/XB"), "5");
  });
}

TEST(ToolChangePrelude, ComesBeforeTheStartOfASpline) {
  trdtest::CldataProgram program;
  program.Goto({5, 6, -1});
  ToolChange(program).Record(3000, 0, {Int(0), Int(0), Int(0), Int(3)});
  program.Goto({1, 1, -1, 2, 2, -1, 3, 1, -1}).Fini();
  ExpectBothEncodingsGive(program, "PS MM LM LF MM BR SB SM SM SM PE", "spline",
                          [](const qvxml::Document& doc) { EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR/X"), "5"); });
}

TEST(ToolChangePrelude, ComesBeforeEveryCycleTypeAndEveryHoleIsACycleMove) {
  for (const corCommandInfo& cycle : corCommandCatalogue::kCommands) {
    if (!cycle.Has(corCommandTrait::kCycle)) continue;
    trdtest::CldataProgram program;
    program.Goto({0, 0, 50});
    ToolChange(program).Record(2000, 1054,
                               {Int(cycle.cycleNumber), Real(-10), Real(1), Real(3), Real(100), Real(0), Real(2)});
    program.Goto({10, 10, 0, 20, 10, 0, 30, 10, 0}).Fini();
    const std::string code = trdtest::Utf8(cycle.code);
    ExpectBothEncodingsGive(program, "PS MM LM LF SY MM BR " + code + " CY MM CY CY EY PE", code,
                            [](const qvxml::Document& doc) {
                              // The BR goes to the first hole.
                              EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR/X"), "10");
                              EXPECT_EQ(TextAt(doc, u"/PROGRAM/CY[1]/X"), "10");
                            });
  }
}

// A tool change before a GOTO whose only point waits for a continuation:
// that point is the BR, the points that continue the motion keep its code.
TEST(ToolChangePrelude, OnlyTheFirstPointOfAContinuedMotionIsBR) {
  struct Case {
    const char* what;
    std::function<void(trdtest::CldataProgram&)> mode;
    const char* commands;
  } const cases[] = {
      {"linear",
       [](trdtest::CldataProgram& p) {
         p.Record(2000, 1009, {Real(100), Int(315)});
       },
       "PS FE LF MM BR MM LM LM LM PE"},
      {"rapid", [](trdtest::CldataProgram& p) { p.Record(2000, 5, {}); }, "PS LF MM BR MM RM RM RM PE"},
  };
  for (const Case& c : cases) {
    trdtest::CldataProgram program;
    c.mode(program);
    ToolChange(program).Goto({1, 1, 1});
    program.Motion(5000, 6, {2, 2, 2, 3, 3, 3}).Motion(5000, 6, {4, 4, 4}).Fini();
    ExpectBothEncodingsGive(program, c.commands, c.what, [](const qvxml::Document& doc) {
      EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR/X"), "1");
      EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR[2]/X"), "(none)");
    });
  }
}

// A cut whose FROM, given after the tool change, stands elsewhere than its
// first point (above it, aside, below) starts where the CAM starts the
// tool: the first move from the changer is a rapid onto that FROM (BR), and
// the cut goes on from there (LM). A FROM before the change, or a rapid
// first, leaves the first point the BR.
TEST(ToolChangePrelude, AFromElsewhereThanTheFirstCutIsWhereTheChangerBringsTheTool) {
  struct Case {
    const char* what;
    bool fromBeforeChange;
    double fromX, fromZ;
    bool rapidFirst;
    const char* commands;
    const char* brX;
    const char* brZ;
  } const cases[] = {
      {"FROM straight above", false, 1, 10, false, "PS LF FR FE MM MM BR MM LM LM PE", "1", "10"},
      {"FROM above and aside", false, 5, 10, false, "PS LF FR FE MM MM BR MM LM LM PE", "5", "10"},
      {"FROM below", false, 1, -5, false, "PS LF FR FE MM MM BR MM LM LM PE", "1", "-5"},
      {"FROM before the change", true, 1, 10, false, "PS FR LF FE MM BR MM LM PE", "1", "1"},
      {"a rapid first", false, 1, 10, true, "PS LF FR MM BR MM RM PE", "1", "1"},
  };
  for (const Case& c : cases) {
    trdtest::CldataProgram program;
    if (c.fromBeforeChange) program.Motion(5000, 3, {c.fromX, 1, c.fromZ});
    ToolChange(program);
    if (!c.fromBeforeChange) program.Motion(5000, 3, {c.fromX, 1, c.fromZ});
    if (c.rapidFirst) program.Record(2000, 5, {});
    else
      program.Record(2000, 1009, {Real(100), Int(315)});
    program.Goto({1, 1, 1, 2, 2, 1}).Fini();
    ExpectBothEncodingsGive(program, c.commands, c.what, [&](const qvxml::Document& doc) {
      EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR/Z"), c.brZ) << c.what;
      EXPECT_EQ(TextAt(doc, u"/PROGRAM/BR/X"), c.brX) << c.what;
    });
  }
}

// Every hole says how far its point lies above its top: the hole top when
// one is given, else its own point (BT 0), also for the points that a
// continuation record holds.
TEST(DrillingCycle, EveryHoleCarriesItsHeightAboveItsTop) {
  struct Case {
    const char* what;
    bool holeTop;
    const char* bt[4];
  } const cases[] = {
      {"without a hole top", false, {"0", "0", "0", "0"}},
      {"with hole top -3", true, {"3", "-2", "7", "1"}},
  };
  for (const Case& c : cases) {
    trdtest::CldataProgram program;
    if (c.holeTop) program.Record(29000, 0, {Int(6), Text("HT"), Real(-3)});
    program.Record(2000, 1054, {Int(163), Real(5), Real(5), Real(315), Real(100), Real(0), Real(2)});
    program.Goto({10, 10, 0, 30, 10, -5, 50, 10, 4}).Motion(5000, 6, {70, 10, -2}).Fini();
    ExpectBothEncodingsGive(program, "PS SY CS CY MM CY CY CY EY PE", c.what, [&](const qvxml::Document& doc) {
      EXPECT_EQ(TextAt(doc, u"/PROGRAM/SY/BT"), c.bt[0]) << c.what;
      for (int hole = 0; hole < 4; ++hole) {
        const std::u16string path = u"/PROGRAM/CY[" + std::u16string(1, char16_t(u'1' + hole)) + u"]/BT";
        EXPECT_EQ(TextAt(doc, path), c.bt[hole]) << c.what << ", hole " << hole + 1;
      }
    });
  }
}

// A workplane record in a toolpath's heading belongs to the toolpath element;
// anywhere else OW carries its values itself, so that no road loses them.
TEST(Workplane, GoesToTheToolpathOnlyInItsHeading) {
  const auto workplane = [](CldataText& text) -> CldataText& {
    return text.Record(
        28000, 2,
        {I(0), I(0), F(0), F(0), F(7), F(1), F(0), F(0), F(0), F(1), F(0), F(0), F(0), F(1), I(0), I(0), I(0)});
  };
  struct Case {
    const char* name;
    std::function<void(CldataText&)> records;
    const char* toolpathZO;
    const char* workplaneZO;
  };
  const Case cases[] = {
      {"in the heading",
       [&](CldataText& t) {
         workplane(t.Directive("TOOLPATH A")).Goto({1, 2, 3});
       },
       "7", "(none)"},
      {"without a TOOLPATH directive",
       [&](CldataText& t) {
         workplane(t).Goto({1, 2, 3});
       },
       "(none)", "7"},
      {"before the TOOLPATH directive",
       [&](CldataText& t) {
         workplane(t).Directive("TOOLPATH A").Goto({1, 2, 3});
       },
       "(none)", "7"},
      {"after the toolpath's first move",
       [&](CldataText& t) {
         workplane(t.Directive("TOOLPATH A").Goto({1, 2, 3})).Goto({4, 5, 6});
       },
       "(none)", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CldataText text = Fedrat(100);
    c.records(text);
    text.Fini();
    AsciiRunner runner;
    const auto run = runner.Read(text.Text());
    ASSERT_TRUE(run.completed) << run.messages.back();
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/TP/ZO"), c.toolpathZO);
    EXPECT_EQ(TextAt(run.document, u"/PROGRAM/OW/ZO"), c.workplaneZO);
  }
}

// A text's trailing blanks are dropped alike from both encodings: a
// PPRINT of blanks is an empty comment from either, and a tool's
// description ends where its words do.
TEST(Texts, TrailingBlanksAreDroppedFromEitherEncoding) {
  trdtest::CldataProgram program;
  program.Directive("   ").Directive("NOTE  ");
  program.Record(2000, 1055,
                 {Real(2), Int(0), Real(10), Int(0), Real(6), Int(0), Real(0), Real(0), Int(0), Text("D6 ")});
  program.Fini();
  AsciiRunner ascii;
  trdtest::BinaryRunner binary;
  const auto fromAscii = ascii.Read(program.Ascii());
  const auto fromBinary = binary.Read(program.Binary());
  ASSERT_TRUE(fromAscii.completed) << fromAscii.messages.back();
  ASSERT_TRUE(fromBinary.completed) << fromBinary.messages.back();
  EXPECT_EQ(TextAt(fromBinary.document, u"/PROGRAM/PP[1]/PP"), "");
  EXPECT_EQ(TextAt(fromBinary.document, u"/PROGRAM/PP[2]/PP"), "NOTE");
  EXPECT_EQ(TextAt(fromBinary.document, u"/PROGRAM/LF/TS"), "D6");
  EXPECT_EQ(trdtest::NormalizedModel(fromBinary.document), trdtest::NormalizedModel(fromAscii.document));
}

// Records that do not hold what they must are refused alike from ASCII and
// binary CLDATA, read into a document or streamed, with the record named
// and what was wrong: each row's program would otherwise lose a point or
// take a tool axis from elsewhere. (The values they hold, a feed of 0 among
// them, the engine checks, as from any input: tests/programs.)
TEST(InconsistentRecords, AreRefusedAlikeByBothEncodingsOnBothRoads) {
  using trdtest::CldataProgram;
  struct Row {
    const char* what;
    std::function<void(CldataProgram&)> records;  // from record 2 on, after the units
    const char* error;
  };
  const auto multiaxis = [](CldataProgram& p, int on) { p.Record(9000, 2, {Int(on)}); };
  const auto feed = [](CldataProgram& p) { p.Record(2000, 1009, {Real(500), Int(315)}); };
  // "error <code> " comes first.
  const std::string prefix = "CLDATA reading error!\\n";
  const Row rows[] = {
      {"a GOTO of three words while multi-axis is on",
       [&](CldataProgram& p) {
         multiaxis(p, 1);
         feed(p);
         p.Goto({1, 2, 3, 0, 0, 1}).Goto({4, 5, 6});
       },
       "CLDATA record 5 (class: 5000; code: 5) holds 3 words of points where a point has 6 words (X, Y, Z; with "
       "multi-axis on also I, J, K)"},
      {"a GOTO of a point and a half while multi-axis is on",
       [&](CldataProgram& p) {
         multiaxis(p, 1);
         feed(p);
         p.Goto({1, 2, 3, 0, 0, 1, 4, 5, 6});
       },
       "CLDATA record 4 (class: 5000; code: 5) holds 9 words of points where a point has 6 words (X, Y, Z; with "
       "multi-axis on also I, J, K)"},
      {"a continuation with a word left over",
       [&](CldataProgram& p) {
         feed(p);
         p.Goto({1, 2, 3}).Motion(5000, 6, {4, 5, 6, 7});
       },
       "CLDATA record 4 (class: 5000; code: 6) holds 4 words of points where a point has 3 words (X, Y, Z; with "
       "multi-axis on also I, J, K)"},
      {"a FROM of six words while multi-axis is off",
       [&](CldataProgram& p) {
         p.Motion(5000, 3, {1, 2, 3, 0, 0, 1});
       },
       "CLDATA record 2 (class: 5000; code: 3) holds 6 words of points where a point has 3 words (X, Y, Z; with "
       "multi-axis on also I, J, K)"},
      {"a FROM of three words while multi-axis is on",
       [&](CldataProgram& p) {
         multiaxis(p, 1);
         p.Motion(5000, 3, {1, 2, 3});
       },
       "CLDATA record 3 (class: 5000; code: 3) holds 3 words of points where a point has 6 words (X, Y, Z; with "
       "multi-axis on also I, J, K)"},
      {"a circle of thirteen words",
       [&](CldataProgram& p) {
         std::vector<trdtest::Word> words(5, Int(0));
         for (int i = 0; i < 8; ++i) words.push_back(Real(1));
         p.Record(3000, 2, words);
       },
       "CLDATA record 2 (class: 3000; code: 2) holds 13 data words where 12 are expected"},
      {"a RAPID with a word", [&](CldataProgram& p) { p.Record(2000, 5, {Int(1)}); },
       "CLDATA record 2 (class: 2000; code: 5) holds 1 data words where 0 are expected"},
      {"a FEDRAT without its unit", [&](CldataProgram& p) { p.Record(2000, 1009, {Real(500)}); },
       "CLDATA record 2 (class: 2000; code: 1009) holds 1 data words where 2 are expected"},
      {"a SPINDL of three words",
       [&](CldataProgram& p) {
         p.Record(2000, 1031, {Real(1200), Int(0), Int(60)});
       },
       "CLDATA record 2 (class: 2000; code: 1031) holds 3 data words where 9 are expected"},
  };
  for (const Row& row : rows) {
    CldataProgram program;
    program.Record(9000, 9, {Int(171), Int(0)});
    row.records(program);
    program.Goto({0, 0, 0}).Fini();
    const std::string expected = prefix + row.error;
    for (const bool binary : {false, true}) {
      const std::string& bytes = binary ? program.Binary() : program.Ascii();
      const char* encoding = binary ? "binary" : "ASCII";
      const auto check = [&](const trdtest::AsciiRun& run, const char* road) {
        EXPECT_FALSE(run.completed) << row.what << ", " << encoding << ", " << road;
        ASSERT_FALSE(run.messages.empty()) << row.what << ", " << encoding << ", " << road;
        const std::string& message = run.messages.back();
        EXPECT_EQ(message.substr(std::min(message.size(), message.find(' ', 6) + 1)), expected)
            << row.what << ", " << encoding << ", " << road;
      };
      auto engine = qvcom::MakeObject<trdtest::RecordingEngine>();
      if (binary) {
        trdtest::BinaryRunner runner;
        check(runner.Read(bytes), "document");
        check(runner.Stream(bytes, engine.Get()), "stream");
      } else {
        AsciiRunner runner;
        check(runner.Read(bytes), "document");
        check(runner.Stream(bytes, engine.Get()), "stream");
      }
    }
  }
}

}  // namespace
