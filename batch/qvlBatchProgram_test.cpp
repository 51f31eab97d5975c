// Runs the built qvlBatch as a user would and checks what it prints, the
// NC files it writes and how it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "batch/testing/ScriptedOptionFile.h"
#include "batch/testing/qvlChildProcess.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/temp_folder.h"
#include "pathinput/testing/StreamToolpath.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";
const fs::path kOptionFile = kExamples / "mill3axis.qvopt";

using Outcome = qvtest::ChildOutcome;
using BatchRun = qvtest::BatchChild;
using qvtest::ReadWholeFile;

std::string ReadFile(const fs::path& path) { return ReadWholeFile(path); }

void WriteFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

Outcome RunBatch(const fs::path& folder, std::vector<std::string> arguments) {
  return BatchRun(folder, std::move(arguments)).Wait();
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

class BatchProgramTest : public ::testing::Test {
 protected:
  const fs::path& Folder() const { return folder_.Path(); }
  fs::path Write(const std::string& name, std::string_view text) const {
    WriteFile(Folder() / name, text);
    return Folder() / name;
  }

 private:
  qvtest::TempFolder folder_;
};

TEST_F(BatchProgramTest, UsageText) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {{{}, 2}, {{"-h"}, 0}, {{"-?"}, 0}, {{"a.qvopt"}, 2}};
  for (const Case& c : cases) {
    const Outcome outcome = RunBatch(Folder(), c.arguments);
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_TRUE(Contains(outcome.console, "qvlBatch {optfile.qvopt} {input} [output] [keys]")) << outcome.console;
  }
}

TEST_F(BatchProgramTest, ExampleBecomesATapeFileBesideTheInput) {
  // The program registers the popup library too, which needs no display.
  qvtest::EnvironmentGuard noDisplay;
  noDisplay.Set("DISPLAY", nullptr);
  noDisplay.Set("WAYLAND_DISPLAY", nullptr);
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  const Outcome outcome = RunBatch(Folder(), {kOptionFile.string(), "part.cut"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "Using option file " + kOptionFile.string())) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "Reading cutfile records"));
  EXPECT_TRUE(Contains(outcome.console,
                       "*****************************************\n"
                       "*****************************************\n"));
  EXPECT_TRUE(fs::exists(Folder() / "part.tap"));
}

TEST_F(BatchProgramTest, ALibraryMissingFromTheInstallationStopsTheStart) {
  // A copy of the staged program with every library but the popup library.
  const fs::path sys = Folder() / "sys";
  fs::create_directories(sys / "exec");
  fs::create_directories(sys / "ocx");
  fs::copy_file(qvtest::BatchProgramPath(), sys / "exec" / "qvlBatch");
  for (const auto& entry : fs::directory_iterator(fs::path(QV_STAGE_DIR) / "sys/ocx"))
    if (entry.path().filename() != "qvlPopups.so")
      fs::create_symlink(entry.path(), sys / "ocx" / entry.path().filename());
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  const Outcome outcome =
      BatchRun(Folder(), {kOptionFile.string(), "part.cut"}, BatchRun::Pipes::kNone, sys / "exec" / "qvlBatch").Wait();
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_TRUE(Contains(outcome.console, "Library 'qvlPopups.so' cannot be loaded")) << outcome.console;
  EXPECT_FALSE(fs::exists(Folder() / "part.tap"));
}

// An output named twice with -t, or -t without its name: which file was
// meant? The program says so and writes nothing.
TEST_F(BatchProgramTest, AnOutputNamedTwiceOrNotAtAllIsRefused) {
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  const struct {
    std::vector<std::string> keys;
    const char* printed;
  } cases[] = {
      {{"-t", "x.tap", "-t", "y.tap"}, "The output is named twice with -t\n"},
      {{"-t"}, "A file name must follow the key -t\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {kOptionFile.string(), "part.cut"};
    arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
    const Outcome outcome = RunBatch(Folder(), arguments);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, c.printed)) << outcome.console;
    EXPECT_FALSE(fs::exists(Folder() / "y.tap"));
    EXPECT_FALSE(fs::exists(Folder() / "x.tap"));
    EXPECT_FALSE(fs::exists(Folder() / "part.tap"));
  }
}

TEST_F(BatchProgramTest, BadInputIsReportedAndLeavesNoFileThatLooksComplete) {
  const fs::path badOption =
      Write("bad.qvopt", "<?xml version=\"1.0\"?>\n<qvl:option-file xmlns:qvl=\"urn:Kerrow\">\n<a>\n");
  Write("part.cut", ReadFile(kExamples / "part.cut"));
  Write("broken.xml", "<PROGRAM>\n<PS>\n");
  Write("truncated.cut", ";I6A8F29;\nI     5 I     1 I  2000 I  1045 ABRACK");
  // A move to Y 500 on a machine whose Y ends at 300.
  Write("beyond.xml", ReadFile(fs::path(QV_TEST_DATA_DIR) / "beyond_axis_limit.xml"));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* tape;
    const char* printed;
  } cases[] = {
      {"MissingInput", {kOptionFile.string(), "absent.cut"}, "absent.tap", "\n"},
      {"MalformedOptionFile", {badOption.string(), "part.cut"}, "part.tap", "Option file parse error in line 3: "},
      {"XmlCldataParseError", {kOptionFile.string(), "broken.xml"}, "broken.tap", "XML-CLDATA parse error in line "},
      {"TruncatedCldata", {kOptionFile.string(), "truncated.cut"}, "truncated.tap", "\n"},
      {"AxisLimitOnTheModelRoad", {kOptionFile.string(), "beyond.xml"}, "beyond.tap", "coordinate limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunBatch(Folder(), c.arguments);
    EXPECT_NE(outcome.exitCode, 0) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, c.printed)) << outcome.console;
    EXPECT_FALSE(Contains(outcome.console, "*****")) << outcome.console;
    const fs::path tape = Folder() / c.tape;
    if (fs::exists(tape)) {
      EXPECT_TRUE(Contains(ReadFile(tape), "processed with errors")) << ReadFile(tape);
    }
  }
}

TEST_F(BatchProgramTest, DirectoryModeRunsTheInputFilesByExactExtension) {
  fs::create_directory(Folder() / "in");
  const std::string part = ReadFile(kExamples / "part.cut");
  Write("in/p1.cut", part);
  Write("in/p2.XML", "<PROGRAM/>");
  Write("in/x.y.cut", part);
  const Outcome outcome = RunBatch(Folder(), {"-d", kOptionFile.string(), "in", "out"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
  EXPECT_TRUE(fs::exists(Folder() / "out/p1.tap"));
  EXPECT_TRUE(fs::exists(Folder() / "out/x.y.tap"));
  EXPECT_FALSE(fs::exists(Folder() / "out/p2.tap"));

  // A folder without input is no failure, and its output folder is made as
  // for any other; one that cannot be listed is a failed start.
  fs::create_directory(Folder() / "empty");
  const Outcome empty = RunBatch(Folder(), {"-d", kOptionFile.string(), "empty", "made"});
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_TRUE(Contains(empty.console, "Directory doesn't contain input files\n"));
  EXPECT_TRUE(fs::is_directory(Folder() / "made"));
  const Outcome absent = RunBatch(Folder(), {"-d", kOptionFile.string(), "absent", "notmade"});
  EXPECT_EQ(absent.exitCode, 1);
  EXPECT_TRUE(absent.console.ends_with("Directory absent does not exist\n")) << absent.console;
  EXPECT_FALSE(fs::exists(Folder() / "notmade"));
}

// Where the roads are equal: the same program, whether ASCII or binary, and
// whether streamed or walked as a document, gives the same NC file.
TEST_F(BatchProgramTest, EveryRoadGivesTheSameNcFile) {
  const trdtest::CldataProgram program = trdtest::MovesToolpath(40);
  Write("ascii.cut", program.Ascii());
  Write("binary.cut", program.Binary());
  std::string first;
  for (const char* input : {"ascii", "binary"}) {
    for (const char* road : {"-performance:sax", "-performance:dom"}) {
      SCOPED_TRACE(std::string(input) + " " + road);
      const std::string tape = std::string(input) + road + ".tap";
      const Outcome outcome = RunBatch(Folder(), {kOptionFile.string(), std::string(input) + ".cut", tape, road});
      ASSERT_EQ(outcome.exitCode, 0) << outcome.console;
      const std::string nc = ReadFile(Folder() / tape);
      if (first.empty()) first = nc;
      EXPECT_EQ(nc, first);
    }
  }
  EXPECT_FALSE(first.empty());
}

// A run whose output is one of its own inputs is refused before anything is
// opened, however the two paths reach the file; the file stays whole.
TEST_F(BatchProgramTest, AnOutputThatIsAnInputIsRefusedWhateverPathLeadsThere) {
  const std::string part = ReadFile(kExamples / "part.cut");
  const std::string option = ReadFile(kOptionFile);
  const std::string delta = "T 10 0 0\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // before the road switch
    const char* input;                   // the file that must stay whole
    std::string refusal;
  } cases[] = {
      {"SameName", {"machine.qvopt", "part.cut", "part.cut"}, "part.cut", "is the input file"},
      {"SymbolicLink", {"machine.qvopt", "part.cut", "link.tap"}, "part.cut", "is the input file"},
      {"HardLink", {"machine.qvopt", "part.cut", "hard.tap"}, "part.cut", "is the input file"},
      {"LinkAsInput", {"machine.qvopt", "link.tap", "part.cut"}, "part.cut", "is the input file"},
      {"OptionFileThroughT",
       {"machine.qvopt", "part.cut", "-t", "machine.qvopt"},
       "machine.qvopt",
       "is the option file"},
      {"OptionFileThroughALink",
       {"machine.qvopt", "part.cut", "-t", "opt-link.tap"},
       "machine.qvopt",
       "is the option file"},
      {"WorkplaneFile",
       {"machine.qvopt", "part.cut", "-w", "delta.mat", "-t", "delta.mat"},
       "delta.mat",
       "is the delta-workplane file"},
      {"DirectoryMode", {"-d", "machine.qvopt", "in", "out"}, "in/p.cut", "is the input file"},
      // A failed run's file takes the output's name with ".err".
      {"ErrNameIsTheInput",
       {"machine.qvopt", "part.err", "part.tap"},
       "part.err",
       "A failed run's file " + (Folder() / "part.err").string() + " would replace the input file"},
      {"ErrNameIsTheOptionFile",
       {"machine.err", "part.cut", "machine.tap"},
       "machine.err",
       "would replace the option file"},
  };
  for (const char* road : {"-performance:sax", "-performance:dom"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + road);
      fs::remove_all(Folder());
      fs::create_directories(Folder() / "in");
      fs::create_directories(Folder() / "out");
      Write("machine.qvopt", option);
      Write("machine.err", option);
      Write("part.cut", part);
      Write("part.err", part);
      Write("delta.mat", delta);
      Write("in/p.cut", part);
      fs::create_symlink("part.cut", Folder() / "link.tap");
      fs::create_hard_link(Folder() / "part.cut", Folder() / "hard.tap");
      fs::create_symlink("machine.qvopt", Folder() / "opt-link.tap");
      fs::create_hard_link(Folder() / "in/p.cut", Folder() / "out/p.tap");
      const std::string before = ReadFile(Folder() / c.input);

      std::vector<std::string> arguments{road};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      const Outcome outcome = RunBatch(Folder(), arguments);
      EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
      EXPECT_TRUE(Contains(outcome.console, c.refusal)) << outcome.console;
      EXPECT_FALSE(Contains(outcome.console, "*****")) << outcome.console;
      EXPECT_EQ(ReadFile(Folder() / c.input), before);
      EXPECT_EQ(ReadFile(Folder() / "part.err"), part);
      EXPECT_FALSE(fs::exists(Folder() / "part.tap"));
    }
  }
}

// The user learns which file a run could not open, and why.
// Inputs are regular files: a FIFO would hold the run in open() for good,
// /dev/zero never ends, a /proc file claims to be empty. Each input that
// cannot be read is named, with the reason.
TEST_F(BatchProgramTest, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  fs::create_directory(Folder() / "folder.cut");
  Write("part.cut", ReadFile(kExamples / "part.cut"));
  ASSERT_EQ(::mkfifo((Folder() / "fifo.cut").c_str(), 0600), 0);
  const std::string notRegular = ": it is not a regular file\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string printed;
  } cases[] = {
      {"InputIsAFolder",
       {kOptionFile.string(), "folder.cut"},
       "Cannot open the input file " + (Folder() / "folder.cut").string() + ": Is a directory\n"},
      {"MissingInput",
       {kOptionFile.string(), "absent.cut"},
       "Cannot open the input file " + (Folder() / "absent.cut").string() + ": No such file or directory\n"},
      {"MissingXmlInput",
       {kOptionFile.string(), "absent.xml"},
       "Cannot open the input file " + (Folder() / "absent.xml").string() + ": No such file or directory\n"},
      {"MissingOutputFolder",
       {kOptionFile.string(), "part.cut", "absent/part.tap"},
       "Cannot open the output file " + (Folder() / "absent/part.tap").string() + ": No such file or directory\n"},
      {"InputIsAFifo",
       {kOptionFile.string(), "fifo.cut", "fifo.tap"},
       "Cannot open the input file " + (Folder() / "fifo.cut").string() + notRegular},
      {"InputIsADevice",
       {kOptionFile.string(), "/dev/zero", "zero.tap"},
       "Cannot open the input file /dev/zero" + notRegular},
      {"InputIsAProcFile",
       {kOptionFile.string(), "/proc/self/status", "status.tap"},
       "Cannot open the input file /proc/self/status" + notRegular},
      {"MissingOptionFile",
       {"absent.qvopt", "part.cut"},
       "Cannot open the option file " + (Folder() / "absent.qvopt").string() + ": No such file or directory\n"},
      {"OptionFileIsAFolder",
       {"folder.cut", "part.cut"},
       "Cannot open the option file " + (Folder() / "folder.cut").string() + ": Is a directory\n"},
      {"OptionFileIsAFifo",
       {"fifo.cut", "part.cut"},
       "Cannot open the option file " + (Folder() / "fifo.cut").string() + notRegular},
      {"DeltaWorkplaneFileIsAFifo",
       {kOptionFile.string(), "part.cut", "-w", "fifo.cut"},
       "Cannot open the delta-workplane file " + (Folder() / "fifo.cut").string() + notRegular},
      {"MissingDeltaWorkplaneFile",
       {kOptionFile.string(), "part.cut", "-w", "absent.mat"},
       "Cannot open the delta-workplane file " + (Folder() / "absent.mat").string() + ": No such file or directory\n"},
  };
  for (const char* road : {"-performance:sax", "-performance:dom"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + road);
      std::vector<std::string> arguments{road};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      const Outcome outcome = RunBatch(Folder(), arguments);
      EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
      EXPECT_TRUE(Contains(outcome.console, c.printed)) << outcome.console;
      EXPECT_FALSE(Contains(outcome.console, "Internal error")) << outcome.console;
      EXPECT_FALSE(Contains(outcome.console, "File is empty")) << outcome.console;
      EXPECT_FALSE(Contains(outcome.console, "Assertion!")) << outcome.console;
      EXPECT_FALSE(Contains(outcome.console, "parse error")) << outcome.console;
    }
  }
}

// The example machine whose toolpath start nests a chain of `levels` - 1
// commands, each listed before the one that nests it: every command is read
// alone, and every toolpath start runs the whole chain.
std::string MachineNestingCommands(int levels) {
  std::string text = ReadFile(kOptionFile);
  std::string chain = "<qvl:command id=\"C" + std::to_string(levels - 1) +
                      "\"><qvl:definition><qvl:block/></qvl:definition></qvl:command>\n";
  for (int i = levels - 2; i >= 1; --i)
    chain += "<qvl:command id=\"C" + std::to_string(i) + "\"><qvl:definition><qvl:block><qvl:cmd-item-cmd id=\"C" +
             std::to_string(i + 1) + "\"/></qvl:block></qvl:definition></qvl:command>\n";
  const auto insert = [&text](const std::string& after, const std::string& what) {
    const std::size_t at = text.find(after);
    EXPECT_NE(at, std::string::npos) << after;
    if (at != std::string::npos) text.insert(at + after.size(), what);
  };
  insert("<qvl:commands>\n", chain);
  insert("<qvl:cmd-item-param id=\"TP\"/>", "<qvl:cmd-item-cmd id=\"C1\"/>");
  return text;
}

// Nesting as deep as the limit runs; one level more is an option-file error
// of its own, never a crash.
TEST_F(BatchProgramTest, NestingBeyondTheLimitIsAnOptionFileError) {
  Write("part.cut", ReadFile(kExamples / "part.cut"));
  Write("deepest.qvopt", MachineNestingCommands(1000));
  Write("too-deep.qvopt", MachineNestingCommands(1001));
  for (const char* road : {"-performance:sax", "-performance:dom"}) {
    SCOPED_TRACE(road);
    const Outcome deepest = RunBatch(Folder(), {road, "deepest.qvopt", "part.cut"});
    EXPECT_EQ(deepest.exitCode, 0) << deepest.console;
    const Outcome tooDeep = RunBatch(Folder(), {road, "too-deep.qvopt", "part.cut"});
    EXPECT_EQ(tooDeep.exitCode, 1) << tooDeep.console;
    EXPECT_TRUE(Contains(tooDeep.console,
                         "Option file reading error!\n"
                         "Command TP nests commands or structures more than 1000 levels deep\n"))
        << tooDeep.console;
  }
}

TEST_F(BatchProgramTest, AnInterruptedRunExits130AndMarksItsFile) {
  Write("long.cut", trdtest::MovesToolpath(400000).Ascii());
  BatchRun run(Folder(), {kOptionFile.string(), "long.cut"});
  // Interrupt once the run has begun writing: the NC file holds blocks (an
  // output opened but still empty, as while the program start's script
  // runs, counts as no NC file written).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto written = [&] {
    std::error_code error;
    const fs::path file = qvtest::FileBeingWritten(Folder() / "long.tap");
    return !file.empty() && fs::file_size(file, error) > 0 && !error;
  };
  while (!written() && !fs::exists(Folder() / "long.err") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.Signal(SIGINT);
  const Outcome outcome = run.Wait();
  EXPECT_EQ(outcome.exitCode, 130) << outcome.console;
  EXPECT_FALSE(Contains(outcome.console, "*****"));
  for (const char* name : {"long.tap", "long.err"})
    if (fs::exists(Folder() / name)) {
      EXPECT_TRUE(Contains(ReadFile(Folder() / name), "processed with errors")) << name;
    }
  // The user hears of the interrupt, and where the marked file is.
  ASSERT_TRUE(fs::exists(Folder() / "long.err")) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "\nThe run was interrupted; the NC file written so far is " +
                                            (Folder() / "long.err").string() + "\n"))
      << outcome.console;
}

// A run killed outright (SIGKILL, as a crash or a power cut would end it)
// cannot mark anything: the NC file of an earlier run stays as it was, byte
// for byte, and what the killed run wrote is left only under a name that no
// one takes for an NC program. The next run replaces the earlier file.
TEST_F(BatchProgramTest, AKilledRunLeavesTheEarlierNcFileAsItWas) {
  Write("long.cut", trdtest::MovesToolpath(400000).Ascii());
  ASSERT_EQ(RunBatch(Folder(), {kOptionFile.string(), "long.cut", "long.tap"}).exitCode, 0);
  // An earlier program of a few hundred bytes, as a user keeps it.
  const std::string earlier = ReadFile(Folder() / "long.tap").substr(0, 324);
  Write("long.tap", earlier);
  BatchRun run(Folder(), {kOptionFile.string(), "long.cut"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  fs::path partial;
  std::error_code error;
  while (std::chrono::steady_clock::now() < deadline &&
         ((partial = qvtest::FileBeingWritten(Folder() / "long.tap")).empty() || fs::file_size(partial, error) < 16384))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(partial.empty());
  run.Signal(SIGKILL);
  EXPECT_EQ(run.Wait().exitCode, 128 + SIGKILL);
  EXPECT_EQ(ReadFile(Folder() / "long.tap"), earlier);
  EXPECT_FALSE(fs::exists(Folder() / "long.err"));
  // Every file beside the input is the inputs, the earlier program, the
  // console's log and the killed run's unfinished file.
  std::set<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Folder())) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<fs::path>{"long.cut", "long.tap", "console.log", partial.filename()}));
  EXPECT_NE(partial.extension(), ".tap");
  EXPECT_GE(fs::file_size(partial), 16384u);

  const Outcome again = RunBatch(Folder(), {kOptionFile.string(), "long.cut"});
  EXPECT_EQ(again.exitCode, 0) << again.console;
  EXPECT_GT(fs::file_size(Folder() / "long.tap"), earlier.size());
  EXPECT_TRUE(fs::exists(partial));  // another run's file is no run's to remove
}

// A script that never ends stops on each of the three signals: the run ends
// as any interrupted run does, its file marked and named.
// Interrupted while the document road reads the CLDATA into its model, the
// run tells of the interrupt alone: the file is readable.
TEST_F(BatchProgramTest, AnInterruptWhileTheModelIsReadIsNoUnreadableFile) {
  Write("long.cut", trdtest::MovesToolpath(100000).Ascii());
  BatchRun run(Folder(), {kOptionFile.string(), "long.cut", "-performance:dom"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Contains(ReadFile(Folder() / "console.log"), "Reading cutfile records") &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  run.Signal(SIGINT);
  const Outcome outcome = run.Wait();
  EXPECT_EQ(outcome.exitCode, 130) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "\nThe run was interrupted")) << outcome.console;
  EXPECT_FALSE(Contains(outcome.console, "The source file cannot be read")) << outcome.console;
}

TEST_F(BatchProgramTest, ALoopingScriptStopsOnEachInterruptSignal) {
  Write("loop.qvopt", qvtest::ExampleOptionFileWithScript("function FirstMove() {\n"
                                                          "  for (;;) { try { while (true) {} } catch (e) {} }\n"
                                                          "}"));
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  const struct {
    int signal;
    const char* road;
  } cases[] = {{SIGINT, "-performance:sax"},
               {SIGTERM, "-performance:sax"},
               {SIGHUP, "-performance:sax"},
               {SIGINT, "-performance:dom"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + " " + c.road);
    fs::remove(Folder() / "part.tap");
    fs::remove(Folder() / "part.err");
    BatchRun run(Folder(), {"loop.qvopt", "part.cut", c.road});
    // The NC file is open before the script's function runs; the pause
    // lets the run reach the loop (a signal before it stops the run too).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (qvtest::FileBeingWritten(Folder() / "part.tap").empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.Signal(c.signal);
    const Outcome outcome = run.WaitAtMostAMinute();
    EXPECT_EQ(outcome.exitCode, 130) << outcome.console;
    ASSERT_TRUE(fs::exists(Folder() / "part.err")) << outcome.console;
    EXPECT_EQ(ReadFile(Folder() / "part.err").rfind("[ This file has been processed with errors!!! ]\r\n%", 0), 0u);
    EXPECT_TRUE(Contains(outcome.console, "\nThe run was interrupted; the NC file written so far is " +
                                              (Folder() / "part.err").string() + "\n"))
        << outcome.console;
    EXPECT_FALSE(Contains(outcome.console, "Script error")) << outcome.console;
  }
}

// A script whose time goes into built-ins (an unassigned replace in a loop,
// the common mistake) stops on a signal within moments, as any script does:
// before, it ran on for minutes and needed SIGKILL.
TEST_F(BatchProgramTest, AScriptBusyInBuiltInsStopsSoonAfterASignal) {
  const char* const loops[] = {
      "  var t = new Array(100001).join('abcdefghi(');\n"
      "  while (t.indexOf('(') >= 0) t.replace(/\\(/g, '[');\n",
      "  var s = new Array(4000001).join('a');\n"
      "  for (;;) s.replace(/a/g, 'bb');\n",
      "  var s = new Array(8000001).join('a');\n"
      "  for (;;) { try { var u = s.replace(/a/g, 'bb'); } catch (e) {} }\n",
  };
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    fs::remove(Folder() / "part.tap");
    fs::remove(Folder() / "part.err");
    Write("busy.qvopt", qvtest::ExampleOptionFileWithScript(std::string("function FirstMove() {\n") + loop + "}"));
    BatchRun run(Folder(), {"busy.qvopt", "part.cut"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (qvtest::FileBeingWritten(Folder() / "part.tap").empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto signalled = std::chrono::steady_clock::now();
    run.Signal(SIGINT);
    const Outcome outcome = run.WaitAtMostAMinute();
    // A generous bound for a loaded machine; the stop itself takes moments.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
    EXPECT_EQ(outcome.exitCode, 130) << outcome.console;
    ASSERT_TRUE(fs::exists(Folder() / "part.err")) << outcome.console;
    EXPECT_FALSE(Contains(outcome.console, "Script error")) << outcome.console;
  }
}

// A script that allocates without end stops at the bound of its memory (here
// lowered through the settings file) with the system's message.
TEST_F(BatchProgramTest, AScriptStopsAtItsMemoryBound) {
  qvtest::TempUserSettings settings;
  ASSERT_EQ(qvsettings::SettingsStore::User().WriteInt32(u"Software\\Orvanta\\Quorvel", u"ScriptMemoryLimit", 16),
            qvcom::S_OK);
  Write("grow.qvopt", qvtest::ExampleOptionFileWithScript("function FirstMove() {\n"
                                                          "  var text = 'x';\n"
                                                          "  for (;;) text = text + text;\n"
                                                          "}"));
  fs::copy_file(kExamples / "part.cut", Folder() / "part.cut");
  BatchRun run(Folder(), {"grow.qvopt", "part.cut"});
  const Outcome outcome = run.WaitAtMostAMinute();
  EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "Script error!\nOut of memory\n")) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "Script source:   for (;;) text = text + text;")) << outcome.console;
  EXPECT_LT(outcome.peakKiB, 1024 * 1024) << "KiB";
  ASSERT_TRUE(fs::exists(Folder() / "part.err"));
  EXPECT_EQ(ReadFile(Folder() / "part.err").rfind("[ This file has been processed with errors!!! ]\r\n%", 0), 0u);
}

// A run refused before it writes changes no file: an earlier NC file its
// owner made read-only stays, with its mode, for the superuser too, in
// single mode, with the default output and in directory mode; so does one
// a run that fails before its output is opened leaves behind.
TEST_F(BatchProgramTest, ARefusedRunChangesNoFile) {
  const std::string part = ReadFile(kExamples / "part.cut");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* output;
    std::string printed;
  } cases[] = {
      {"Single", {kOptionFile.string(), "part.cut", "out.tap"}, "out.tap", ": it is read-only\n"},
      {"DefaultOutput", {kOptionFile.string(), "part.cut"}, "part.tap", ": it is read-only\n"},
      {"DirectoryMode", {"-d", kOptionFile.string(), "in", "outs"}, "outs/p.tap", ": it is read-only\n"},
      {"OptionFileMissing", {"missing.qvopt", "part.cut", "out.tap"}, "out.tap", "Cannot open the option file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Folder());
    fs::create_directories(Folder() / "in");
    fs::create_directories(Folder() / "outs");
    Write("part.cut", part);
    Write("in/p.cut", part);
    const fs::path output = Folder() / c.output;
    WriteFile(output, "earlier program");
    fs::permissions(output, fs::perms(0444));
    const Outcome outcome = RunBatch(Folder(), c.arguments);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console, c.printed)) << outcome.console;
    EXPECT_EQ(ReadFile(output), "earlier program");
    EXPECT_EQ(fs::status(output).permissions(), fs::perms(0444));
    fs::path marked = output;
    EXPECT_FALSE(fs::exists(marked.replace_extension(".err")));
  }
}

// An output path that is no regular file is refused at once, naming the
// file: a FIFO does not hold the run up.
TEST_F(BatchProgramTest, AFifoAtTheOutputPathIsRefusedAtOnce) {
  Write("part.cut", ReadFile(kExamples / "part.cut"));
  ASSERT_EQ(::mkfifo((Folder() / "part.tap").c_str(), 0600), 0);
  const Outcome outcome = RunBatch(Folder(), {kOptionFile.string(), "part.cut"});
  EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "Cannot open the output file " + (Folder() / "part.tap").string() +
                                            ": it is a FIFO, not a regular file\n"))
      << outcome.console;
  EXPECT_EQ(fs::symlink_status(Folder() / "part.tap").type(), fs::file_type::fifo);
}

// Run by a second user (setpriv) in a sticky shared folder where another
// user's file stands at the output's name: refused with a message that says
// so, the planted file left as it was; and in a folder that user may not
// write, although the file may be: said so.
TEST_F(BatchProgramTest, ASecondUsersRunIsRefusedWithItsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to run qvlBatch as a second user";
  struct Case {
    const char* name;
    mode_t folderMode;
    std::string printed;
  } cases[] = {
      {"StickyFolder", 01777, "it belongs to another user, and in its folder only they may replace it"},
      {"FolderNotWritable", 0755,
       "its folder cannot be written to, and the file is only ever replaced whole, through a new file beside it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = Folder() / c.name;
    fs::create_directories(shared);
    fs::permissions(Folder(), fs::perms(0755));
    fs::copy_file(kExamples / "part.cut", shared / "part.cut");
    fs::copy_file(kOptionFile, shared / "machine.qvopt");
    WriteFile(shared / "part.tap", "planted");
    fs::permissions(shared / "part.tap", fs::perms(0666));
    fs::permissions(shared, fs::perms(c.folderMode));
    // The second user's own settings folder: settings others may write are
    // never the user's.
    const fs::path config = Folder() / (std::string("config-") + c.name);
    fs::create_directories(config);
    fs::permissions(config, fs::perms(0700));
    ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
    qvtest::EnvironmentGuard env;
    env.Set("QUORVEL_CONFIG_HOME", config.c_str());
    const Outcome outcome = BatchRun(shared,
                                     {"--reuid=65534", "--regid=65534", "--clear-groups",
                                      qvtest::BatchProgramPath().string(), "machine.qvopt", "part.cut"},
                                     BatchRun::Pipes::kNone, "/usr/bin/setpriv")
                                .Wait();
    EXPECT_EQ(outcome.exitCode, 1) << outcome.console;
    EXPECT_TRUE(Contains(outcome.console,
                         "Cannot open the output file " + (shared / "part.tap").string() + ": " + c.printed + "\n"))
        << outcome.console;
    EXPECT_FALSE(Contains(outcome.console, "Internal error")) << outcome.console;
    EXPECT_EQ(ReadFile(shared / "part.tap"), "planted");
    EXPECT_FALSE(fs::exists(shared / "part.err"));
  }
}

// A name is opened byte for byte as given: ISO-8859-1 names in a shared
// folder, and a name with U+FFFD where they have their bytes that another
// user put beside them, are three files, each run as itself, by name and in
// directory mode. A missing one is named with its bytes shown, never another.
TEST_F(BatchProgramTest, NamesThatAreNoUtf8AreRunAsThemselves) {
  const std::string own = "d\xFCse", other = "d\xF6se", twin = "d\xEF\xBF\xBDse";
  const fs::path programs = fs::path(QV_SOURCE_DIR) / "tests/programs";
  fs::create_directory(Folder() / "in");
  fs::copy_file(kExamples / "part.cut", Folder() / "in" / (own + ".cut"));
  fs::copy_file(programs / "nc-texts-and-blocks/texts-in-comments/input.cut", Folder() / "in" / (other + ".cut"));
  fs::copy_file(programs / "nc-texts-and-blocks/backslashes-in-texts/input.cut", Folder() / "in" / (twin + ".cut"));

  const Outcome named = RunBatch(Folder() / "in", {kOptionFile.string(), own + ".cut"});
  EXPECT_EQ(named.exitCode, 0) << named.console;
  EXPECT_NE(ReadFile(Folder() / "in" / (own + ".tap")).find("(POCKET 1)"), std::string::npos);
  EXPECT_FALSE(fs::exists(Folder() / "in" / (twin + ".tap")));
  fs::remove(Folder() / "in" / (own + ".tap"));

  const Outcome missing = RunBatch(Folder() / "in", {kOptionFile.string(), "d\xE4se.cut"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(Contains(missing.console, "Cannot open the input file " + (Folder() / "in").string() +
                                            "/d\\xE4se.cut: No such file or directory"))
      << missing.console;
  EXPECT_FALSE(fs::exists(Folder() / "in" / "d\xE4se.tap"));
  EXPECT_FALSE(fs::exists(Folder() / "in" / (twin + ".tap")));

  const Outcome folder = RunBatch(Folder(), {"-d", kOptionFile.string(), "in", "out"});
  EXPECT_EQ(folder.exitCode, 0) << folder.console;
  EXPECT_NE(ReadFile(Folder() / "out" / (own + ".tap")).find("(POCKET 1)"), std::string::npos);
  EXPECT_NE(ReadFile(Folder() / "out" / (other + ".tap")).find("[ROUGH]"), std::string::npos);
  EXPECT_NE(ReadFile(Folder() / "out" / (twin + ".tap")).find("\\x28HSS"), std::string::npos);
}

// Control characters of a name reach the terminal escaped: a name cannot
// move the cursor, clear the screen or start a line of its own.
TEST_F(BatchProgramTest, ControlCharactersOfANameAreEscapedInMessages) {
  const Outcome outcome = RunBatch(Folder(), {kOptionFile.string(), "a\x1B[2J\nError: b.cut"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.console.find('\x1B'), std::string::npos) << outcome.console;
  EXPECT_TRUE(Contains(outcome.console, "/a\\x1B[2J\\x0AError: b.cut: No such file or directory")) << outcome.console;
}

}  // namespace
