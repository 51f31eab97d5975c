/*
 * Drives the shared steps of corProcessorBase one by one and compares what they leave in
 * registers, formats, lists, flags and events. RecordingEngine keeps the errors, progress and
 * completions it receives, and ProcessorHarness adds the processing mode, installable blocks and a
 * transformer whose calls can be read back. Errors are caught through ExpectRaised, which hands
 * back the number's details. The stop and end events belong to the whole process, not to one
 * engine, so a test that sets the stop event has to clear it again through ResetState.
 */
#include "engine/processing/processors/corProcessorBase.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::ProcessorHarness;
using qvtest::RecordingEngine;

double Real(corProcessorBase& e, const char16_t* id) { return e.RegisterMap->GetRegister(id)->GetReal(0); }
utlBstring Text(corProcessorBase& e, const char16_t* id) { return e.RegisterMap->GetRegister(id)->GetString(0); }
// Writes the value with the decimals the register already has, so a test changes the number and
// not the format.
void SetReal(corProcessorBase& e, const char16_t* id, double value) {
  const auto reg = e.RegisterMap->GetRegister(id);
  reg->SetReal(value, reg->GetDecimals(), 0);
}

// Each value is first moved away from its reset value, so a field that ResetState forgets fails
// its check instead of passing by luck.
TEST(ResetState, PutsBackTheStateBeforeAnyOptionFile) {
  RecordingEngine e;
  // What an option file and a run leave behind.
  e.BlockMap->GetOrCreateBlock(u"QQ");
  e.WordFormatMap->AddFormat(1, 4, u"0", 1, u"0", 1, 0, 1.0, 1.0);
  e.SharedData.DecimalSeparator = u",";
  e.SharedData.ExponentLetter = u"E";
  e.SharedData.WordSeparator = u" ";
  e.SharedData.Units = corLinearUnits::kInches;
  e.ToolList.Add(corPreloadInfo());
  e.ToolpathList.Add(corPreloadInfo());
  e.CommandsTotal = 7;
  e.CommandsRead = 3;
  e.ProgressStep = 15;
  e.StartSection = 1;
  e.Stopped = 1;
  // The event has to be cleared as well as the Stopped flag: PollStop derives the flag from the
  // event, so a signal left over would stop the next run at its first poll.
  e.StopEvent.Set();
  SetReal(e, u"O2", 0.5);
  SetReal(e, u"XO", 10);
  SetReal(e, u"U5", 3);
  SetReal(e, u"KT", 0.7);
  SetReal(e, u"IF", 1);

  e.ResetState();

  EXPECT_EQ(e.BlockMap->find(u"QQ"), e.BlockMap->end());
  // The reset empties the block map of QQ but leaves the standard blocks in place, or puts them
  // back.
  EXPECT_NE(e.BlockMap->find(u"PS"), e.BlockMap->end());
  // One format of width 9 with 3 decimals remains; the 1 and 4 added above must not sit beside it.
  ASSERT_EQ(e.WordFormatMap->Size(), 1u);
  EXPECT_EQ(e.WordFormatMap->GetFormat(0).GetWidth(), 9);
  EXPECT_EQ(e.WordFormatMap->GetFormat(0).GetDecPlaces(), 3);
  EXPECT_EQ(e.SharedData.DecimalSeparator, u".");
  EXPECT_EQ(e.SharedData.ExponentLetter, u"e");
  EXPECT_EQ(e.SharedData.WordSeparator, u"");
  EXPECT_EQ(e.SharedData.Units, corLinearUnits::kMillimetres);  // millimetres, not "the same as the input"
  EXPECT_EQ(e.ToolList.Count(), 0);
  EXPECT_EQ(e.ToolpathList.Count(), 0);
  EXPECT_EQ(e.CommandsTotal, 0);
  EXPECT_EQ(e.CommandsRead, 0);
  EXPECT_EQ(e.ProgressStep, 0);
  EXPECT_EQ(e.StartSection, 0);
  EXPECT_EQ(e.Stopped, 0);
  // Comes after the check of Stopped, because PollStop overwrites that flag.
  EXPECT_FALSE(e.PollStop());

  // The two matrices O1 to O9 and U1 to U9 return to the identity, the origins to zero and both
  // tool axes to 0, 0, 1. Shorter groups leave the rest of values at zero, and those entries are
  // not read.
  const struct {
    const char16_t* ids;
    double values[9];
  } registers[] = {
      {u"O1 O2 O3 O4 O5 O6 O7 O8 O9", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {u"U1 U2 U3 U4 U5 U6 U7 U8 U9", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {u"XO YO ZO UX UY UZ", {0, 0, 0, 0, 0, 0}},
      {u"IT JT KT IF JF KF", {0, 0, 1, 0, 0, 1}},
  };
  for (const auto& group : registers) {
    const std::u16string ids = group.ids;
    // Each id is two characters and a blank, so a step of 3 lands on the next one: offset 12 is
    // the fifth id, O5, whose value is values[4] = 1.
    for (std::size_t at = 0, i = 0; at < ids.size(); at += 3, ++i) {
      const std::u16string id = ids.substr(at, 2);
      EXPECT_EQ(Real(e, id.c_str()), group.values[i]) << utlBstring(id).ToUtf8();
    }
  }
}

struct StartCase {
  const char* what;
  int optionUnits;  // 0 mm, 1 inch, 2 as the input
  const char16_t* inputUnits;
  const char16_t* sc;  // SC afterwards (initially "MM")
  const char16_t* ue;  // UE afterwards (initially "MM")
  int sharedUnits;
  // One start of a program: the units of option file and input, then the registers and the
  // conversion they lead to. conversion is 0 for none, 1 for inch to millimetre and 2 for
  // millimetre to inch.
  int conversion;
};

TEST(StartProgram, UnitsOfTheInputAgainstThoseOfTheOptionFile) {
  const StartCase cases[] = {
      {"same units", 0, u"MM", u"MM", u"MM", 0, 0},
      {"inch input, millimetre option file", 0, u"INCH", u"INCH", u"MM", 0, 1},
      {"millimetre input, inch option file", 1, u"MM", u"MM", u"MM", 1, 2},
      {"inches both", 1, u"INCH", u"INCH", u"MM", 1, 0},
      {"THE SAME follows inches", 2, u"INCH", u"INCH", u"INCH", 1, 0},
      {"THE SAME follows millimetres", 2, u"MM", u"MM", u"MM", 0, 0},
      {"lower-case i is millimetres, SC untouched", 1, u"inch", u"MM", u"MM", 1, 2},
      {"no units are millimetres", 0, u"", u"MM", u"MM", 0, 0},
      {"only the first letter counts", 0, u"Imperial", u"INCH", u"MM", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh engine per case, since StartProgram replaces kAsInput by the units found and SC
    // keeps its text when no letter matches.
    RecordingEngine e;
    e.SharedData.Units = static_cast<corLinearUnits>(c.optionUnits);
    e.StartProgram(u"P1", c.inputUnits, false);
    EXPECT_EQ(Text(e, u"PA"), u"P1");
    EXPECT_EQ(Text(e, u"SC"), c.sc);
    EXPECT_EQ(Text(e, u"UE"), c.ue);
    EXPECT_EQ(static_cast<int>(e.SharedData.Units), c.sharedUnits);
    EXPECT_EQ(e.OutputController->GetUnitConversion(), c.conversion);
  }
}

// Three-axis work ignores MultiaxisOn, while a multiaxis program is 5AXIS or 3+2 depending on it.
// The tool tip setting moves the attach point in the three-axis case only: the third case has it
// switched on and still keeps 3.
TEST(StartProgram, ProgramKindAndMachiningMode) {
  const struct {
    bool multiaxis;
    int switchedOn;
    int toolTipSetting;
    int threeAxis;
    const char16_t* mode;
    int attachPoint;  // setting 3 (pivot) before the start
  } cases[] = {
      {false, 0, 0, 1, u"3AXIS", 3},
      {false, 1, 1, 1, u"3AXIS", corAutoCoordCtrl::kToolTip},
      {true, 0, 1, 0, u"3+2", 3},
      {true, 1, 0, 0, u"5AXIS", 3},
  };
  for (const auto& c : cases) {
    RecordingEngine e;
    e.SharedData.MultiaxisOn = c.switchedOn;
    e.AutoCoordCtrl().ThreeAxisToolTip = c.toolTipSetting;
    e.AutoCoordCtrl().AttachPointSetting = 3;
    e.StartProgram(u"", u"MM", c.multiaxis);
    EXPECT_EQ(e.SharedData.ThreeAxisProgram, c.threeAxis);
    EXPECT_EQ(e.SharedData.MultiaxisUsed, 1 - c.threeAxis);
    EXPECT_EQ(Text(e, u"TA"), c.mode);
    EXPECT_EQ(e.AutoCoordCtrl().AttachPointSetting, c.attachPoint);
  }
}

// The hook is run by StartProgram itself in preview; in the normal and debug modes the log has to
// stay empty.
TEST(StartProgram, RunsTheProgramStartHookInPreviewOnly) {
  for (const int mode : {ProcessorHarness::kNormal, ProcessorHarness::kPreview, ProcessorHarness::kDebug}) {
    ProcessorHarness h(mode);
    std::vector<std::string> log;
    h.Install<qvtest::CountingBlock>(u"PS").log = &log;
    h.engine.StartProgram(u"", u"", false);
    EXPECT_EQ(log, mode == ProcessorHarness::kPreview ? std::vector<std::string>{"PS.OnCommand"}
                                                      : std::vector<std::string>{});
  }
}

// The init command may set parameters but not give text. An undefined TI yields empty text and
// passes; the text G90 raises error 46 with the block's code as its argument.
TEST(RunInitCommand, TheInitCommandMayNotWrite) {
  ProcessorHarness quiet;
  quiet.engine.RunInitCommand();  // not defined: the default block, no text
  EXPECT_TRUE(quiet.engine.errors.empty());

  ProcessorHarness writing;
  writing.Block(u"TI", {u"G90"});
  const auto error = ExpectRaised(writing.engine, 46, [&] { writing.engine.RunInitCommand(); });
  EXPECT_EQ(error.flagOrKind, 0);
  EXPECT_EQ(error.args, std::vector<std::u16string>{u"TI"});
}

// SG starts at 99, so a sum of 0 proves that the register was written. A text that is no number
// adds 0, which leaves 2 in the third case. Exact comparison works because 1.5, 2.25 and 3.75 have
// exact binary values.
TEST(SumCuttingTimes, TotalsEveryCuttingTimeIntoSG) {
  const struct {
    const char16_t* body;
    double sum;
  } cases[] = {
      {u"<PS/><TP><TM>1.5</TM></TP><LM/><TP><TM>2.25</TM></TP>", 3.75},
      {u"<PS/><TP/>", 0},
      {u"<TP><TM>abc</TM></TP><TP><TM>2</TM></TP>", 2},
  };
  for (const auto& c : cases) {
    RecordingEngine e;
    SetReal(e, u"SG", 99);
    qvxml::Document document;
    ASSERT_TRUE(document.LoadXml(ProcessorHarness::Program(c.body)));
    e.SumCuttingTimes(&document);
    EXPECT_EQ(Real(e, u"SG"), c.sum);
  }
  RecordingEngine withoutModel;
  SetReal(withoutModel, u"SG", 99);
  // Without a document there is no sum, and SG keeps what it had.
  withoutModel.SumCuttingTimes(nullptr);
  EXPECT_EQ(Real(withoutModel, u"SG"), 99);
}

// With 1000 commands a step of 5 % is 50 commands, so events come at 0, 50 and so on up to 950,
// which makes 20. After the last one the next step is 100, which no read count below 1000 reaches.
TEST(FireProgress, FiresAtEachFivePercentStepAndNeverAtTheEnd) {
  RecordingEngine e;
  e.CommandsTotal = 1000;
  for (int read = 0; read < 1000; ++read) {
    e.CommandsRead = read;
    e.FireProgress();
  }
  ASSERT_EQ(e.progress.size(), 20u);
  for (std::size_t i = 0; i < e.progress.size(); ++i) EXPECT_EQ(e.progress[i].first, 50 * i);

  RecordingEngine jump;
  jump.CommandsTotal = 4;
  // At 3 of 4 the progress is 75 %, while the next steps due are 5, 10 and 15: three calls fire
  // three times with the same numbers. At 4 of 4 the call returns without an event.
  for (int read : {0, 3, 3, 3, 4}) {
    jump.CommandsRead = read;
    jump.FireProgress();
  }
  // One step per call while catching up; 100 % fires nothing.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{0, 4}, {3, 4}, {3, 4}, {3, 4}};
  EXPECT_EQ(jump.progress, expected);

  // A total of 0 must return before the division.
  RecordingEngine empty;
  empty.FireProgress();
  EXPECT_TRUE(empty.progress.empty());
}

// A completion holds the commands read, the total and the stored code. The code is 0 after a full
// run; after a stop it is the one left by the error filed just before, so the error has to come
// first.
TEST(ReportCompletion, AStopIsReportedBeforeTheCompletion) {
  RecordingEngine finished;
  finished.CommandsTotal = 5;
  finished.CommandsRead = 5;
  finished.ReportCompletion();
  EXPECT_TRUE(finished.errors.empty());
  EXPECT_EQ(finished.completions, (std::vector<std::array<std::uint32_t, 3>>{{5, 5, 0}}));

  RecordingEngine stopped;
  stopped.CommandsTotal = 5;
  stopped.CommandsRead = 2;
  stopped.Stopped = 1;
  stopped.ReportCompletion();
  ASSERT_EQ(stopped.errors.size(), 1u);
  EXPECT_EQ(stopped.errors[0].number, corInfoOutput::kProcessingTerminated);
  EXPECT_EQ(stopped.errors[0].flagOrKind, 0);
  ASSERT_EQ(stopped.completions.size(), 1u);
  EXPECT_EQ(stopped.completions[0][0], 2u);
  EXPECT_EQ(stopped.completions[0][2], static_cast<std::uint32_t>(stopped.GetStoredCode()));
  EXPECT_EQ(stopped.completions[0][2] & 0x3FFu, 75u);
}

// The signal is common to the process, but Stopped is a copy in each engine that changes only when
// that engine polls or resets. Resetting the second engine therefore also takes the stop away from
// the first.
TEST(Events, EngineObjectsOfAProcessShareTheStopSignal) {
  RecordingEngine first, second;
  first.StopEvent.Set();
  EXPECT_TRUE(second.PollStop());
  EXPECT_EQ(second.Stopped, 1);
  second.ResetState();
  EXPECT_FALSE(first.PollStop());
  EXPECT_EQ(first.Stopped, 0);
}

TEST(WaitIfBusy, ReturnsAtOnceWithoutARunAndWhenTheRunEndsInTime) {
  RecordingEngine e;
  e.WaitIfBusy();
  e.BeginRun();
  EXPECT_TRUE(e.IsRunning());
  // The run ends on another thread about 50 ms later, while this thread is normally already
  // waiting.
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    e.EndRun();
  });
  e.WaitIfBusy();
  worker.join();
  EXPECT_FALSE(e.IsRunning());
  EXPECT_TRUE(e.errors.empty());
  // The end event still reads signalled after the wait, so waiting for a run does not use the
  // signal up.
  EXPECT_EQ(e.EndEvent.Wait(0), qvsync::WaitResult::kSignalled);
}

// The end of another engine's run signals the process's end event; this
// engine's run goes on, so the new job is refused.
TEST(WaitIfBusy, RefusesAJobWhileThisEnginesRunGoesOn) {
  RecordingEngine busy, other;
  busy.BeginRun();
  other.BeginRun();
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    other.EndRun();
  });
  // The wait inside BeginRun is woken by the other engine's end, finds its own run still active
  // and raises error 35.
  const auto error = ExpectRaised(busy, 35, [&] { busy.BeginRun(); });
  // Joined before the checks, so a failed one cannot leave a running thread behind.
  worker.join();
  EXPECT_EQ(error.flagOrKind, 1);
  EXPECT_EQ(error.format, u"Postprocessing is already running");
  EXPECT_TRUE(busy.IsRunning());
  busy.EndRun();
}

// A missing attribute and an empty one give the same empty text, and both replace what the
// variable held. A null node is different: the call returns a failure and leaves the text alone.
TEST(GetAttributeText, MissingAttributesReadEmpty) {
  qvxml::Document document;
  ASSERT_TRUE(document.LoadXml(u"<PROGRAM name='P1' units=''/>"));
  const qvxml::Node root = document.DocumentElement();
  utlBstring text = u"before";
  EXPECT_EQ(corProcessorBase::GetAttributeText(text, root, u"name"), qvcom::S_OK);
  EXPECT_EQ(text, u"P1");
  corProcessorBase::GetAttributeText(text, root, u"units");
  EXPECT_EQ(text, u"");
  text = u"before";
  corProcessorBase::GetAttributeText(text, root, u"multiaxis");
  EXPECT_EQ(text, u"");
  text = u"before";
  EXPECT_TRUE(qvcom::Failed(corProcessorBase::GetAttributeText(text, qvxml::Node(), u"name")));
  EXPECT_EQ(text, u"before");
}

TEST(TurnBeforeMove, TheMoveAfterTheWayKeepsItsOwnPointAndInContinuousWorkItsToolAxis) {
  // A 3+2 turn pending where the tool stands: the way onto the workplane's
  // axis leaves the machine's answer in the registers. The move after it
  // still goes to its own point; in continuous 5-axis work along its own
  // tool axis, in 3+2 work along the workplane's that the way turned to.
  struct Case {
    const char* name;
    int multiaxisOn;
    std::array<double, 6> moveTarget;
  };
  const Case cases[] = {
      {"continuous", 1, {10, 20, 30, 0.6, 0, 0.8}},
      {"3+2", 0, {10, 20, 30, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    ProcessorHarness h;
    RecordingEngine& e = h.engine;
    const double turnPose[6] = {1, 2, 3, 0, 0, 1};
    // The move's own pose, stored before the hook runs. Its tool axis 0.6, 0, 0.8 has length 1 and
    // differs from the pending turn's 0, 0, 1, so the two cannot be confused.
    const std::pair<const char16_t*, double> move[] = {{u"X", 10},   {u"Y", 20}, {u"Z", 30},
                                                       {u"IT", 0.6}, {u"JT", 0}, {u"KT", 0.8}};
    for (const auto& [id, value] : move) SetReal(e, id, value);
    e.SharedData.MultiaxisOn = c.multiaxisOn;
    corPositioningPlanner(e.SharedData.Positioning).TurnWithNextMove(turnPose);
    // Drops the calls made so far, so that the targets below come from the LM hook alone.
    h.transformer->ClearCallLog();

    e.RunCommandHook(u"LM");

    // The pose of each Reset and SetPosition in call order, three coordinates and then three axis
    // components. The first has to be the way and the last the move.
    std::vector<std::array<double, 6>> targets;
    for (const auto& call : h.transformer->Calls())
      if (std::string(call.method) == "Reset" || std::string(call.method) == "SetPosition")
        targets.push_back({call.Arg(0), call.Arg(1), call.Arg(2), call.Arg(3), call.Arg(4), call.Arg(5)});
    // With a single target, front and back would be the same entry and the checks below would not
    // tell way and move apart.
    ASSERT_GE(targets.size(), 2u) << c.name;
    EXPECT_EQ(targets.front(), (std::array<double, 6>{1, 2, 3, 0, 0, 1})) << c.name;  // the way
    EXPECT_EQ(targets.back(), c.moveTarget) << c.name;
    // The turn is used up by this move and must not be made again before the next one.
    EXPECT_FALSE(e.SharedData.Positioning.TurnPending()) << c.name;
  }
}

}  // namespace
