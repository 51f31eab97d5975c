// The command line as users type it: positional arguments fill their slots
// in order, keys change modes wherever they stand, an unknown key is
// refused, and what the parser stops at (help, the server key) is not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/qvlCommandLine.h"

namespace {

using Action = qvlCommandLine::Action;

qvlCommandLine Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/opt/quorvel/sys/exec/qvlBatch");
  return qvlCommandLine::Parse(arguments);
}

struct Expected {
  Expected(std::u16string option, std::u16string in, std::u16string out, std::u16string delta = u"",
           bool directory = false, int access = kXmlAccessNone)
      : optionFile(std::move(option)),
        input(std::move(in)),
        output(std::move(out)),
        deltaWorkplaneFile(std::move(delta)),
        directoryMode(directory),
        requestedAccess(access) {}
  std::u16string optionFile, input, output, deltaWorkplaneFile;
  bool directoryMode;
  int requestedAccess;
};

TEST(CommandLine, ConsoleRunsTakeTheirArgumentsInOrder) {
  const struct {
    std::vector<std::string> arguments;
    Expected expected;
  } cases[] = {
      {{"a.qvopt", "b.cut"}, {u"a.qvopt", u"b.cut", u""}},
      // A fourth positional argument is ignored; keys after the output are
      // read, as the usage text puts them last.
      {{"a.qvopt", "b.cut", "c.tap", "d.tap"}, {u"a.qvopt", u"b.cut", u"c.tap"}},
      {{"a.qvopt", "in", "out", "-d"}, {u"a.qvopt", u"in", u"out", u"", true}},
      {{"a.qvopt", "b.cut", "c.tap", "-performance:dom"}, {u"a.qvopt", u"b.cut", u"c.tap", u"", false, kXmlAccessFull}},
      {{"-d", "a.qvopt", "in", "out"}, {u"a.qvopt", u"in", u"out", u"", true}},
      {{"-d", "a.qvopt", "inFolder"}, {u"a.qvopt", u"inFolder", u"", u"", true}},
      // -t takes the next argument whatever it looks like.
      {{"-t", "-d", "a.qvopt", "b.cut"}, {u"a.qvopt", u"b.cut", u"-d"}},
      {{"a.qvopt", "b.cut", "-w", "delta.mat"}, {u"a.qvopt", u"b.cut", u"", u"delta.mat"}},
      {{"-performance:dom", "a.qvopt", "b.cut"}, {u"a.qvopt", u"b.cut", u"", u"", false, kXmlAccessFull}},
      {{"-performance:dom", "-performance:sax", "a.qvopt", "b.cut"}, {u"a.qvopt", u"b.cut", u""}},
      // Absolute paths stay paths; '/' and '\' start a switch only before a known name.
      {{"/data/a.qvopt", "/data/part.cut", "/data/out/part.tap"},
       {u"/data/a.qvopt", u"/data/part.cut", u"/data/out/part.tap"}},
      {{"/d", "a.qvopt", "in"}, {u"a.qvopt", u"in", u"", u"", true}},
      {{"\\d", "a.qvopt", "in"}, {u"a.qvopt", u"in", u"", u"", true}},
      {{"/t", "/tmp/x.tap", "a.qvopt", "b.cut"}, {u"a.qvopt", u"b.cut", u"/tmp/x.tap"}},
      {{"a.qvopt", "b.cut", "/H"}, {u"a.qvopt", u"b.cut", u"/H"}},
      // The shell has removed its quoting: a double quote left in a name is
      // part of it, in positional arguments and after -t and -w alike.
      {{"my opt.qvopt", "q\"uote.cut"}, {u"my opt.qvopt", u"q\"uote.cut", u""}},
      {{"\"a.qvopt\"", "\"my part.cut\"", "\"out\".tap"}, {u"\"a.qvopt\"", u"\"my part.cut\"", u"\"out\".tap"}},
      {{"a.qvopt", "b.cut", "-t", "\"x.tap\"", "-w", "\"d\"elta.mat"},
       {u"a.qvopt", u"b.cut", u"\"x.tap\"", u"\"d\"elta.mat"}},
      {{"\"-d\"", "b.cut"}, {u"\"-d\"", u"b.cut", u""}},
      // An empty argument leaves its slot for the next one...
      {{"", "a.qvopt", "b.cut"}, {u"a.qvopt", u"b.cut", u""}},
      {{"a.qvopt", "b.cut", "", "c.tap"}, {u"a.qvopt", u"b.cut", u"c.tap"}},
      {{"Z\xC3\xBCrich.qvopt", "b.cut"}, {u"Z\u00FCrich.qvopt", u"b.cut", u""}},
      // A name that is no UTF-8 keeps its bytes: never U+FFFD, which names
      // another file.
      {{"a.qvopt", "d\xFCse.cut", "-t", "d\xFCse.tap"}, {u"a.qvopt", u"d\xDCFCse.cut", u"d\xDCFCse.tap"}},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const qvlCommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, Action::kConsoleRun) << shown;
    EXPECT_EQ(line.optionFile, c.expected.optionFile) << shown;
    EXPECT_EQ(line.input, c.expected.input) << shown;
    EXPECT_EQ(line.output, c.expected.output) << shown;
    EXPECT_EQ(line.deltaWorkplaneFile, c.expected.deltaWorkplaneFile) << shown;
    EXPECT_EQ(line.directoryMode, c.expected.directoryMode) << shown;
    EXPECT_EQ(line.requestedAccess, c.expected.requestedAccess) << shown;
  }
}

TEST(CommandLine, UsageEndsWithZeroWhenAskedAndTwoWhenAnArgumentIsMissing) {
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {{}, kExitUsage},
      {{"a.qvopt"}, kExitUsage},
      {{"-d", "a.qvopt"}, kExitUsage},
      {{"", "", "c.tap"}, kExitUsage},
      {{"-h"}, kExitSucceeded},
      {{"-?"}, kExitSucceeded},
      {{"/?"}, kExitSucceeded},
      {{"a.qvopt", "b.cut", "-h"}, kExitSucceeded},
      // The help switch ends the parsing.
      {{"a.qvopt", "-h", "b.cut"}, kExitSucceeded},
      // Registration counts only as the whole last argument.
      {{"-RegServer", "now"}, kExitUsage},
      {{"/RegServer", "now"}, kExitUsage},
      {{"x-RegServer"}, kExitUsage},
  };
  for (const auto& c : cases) {
    const qvlCommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, Action::kUsage) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.usageExitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
  }
  EXPECT_EQ(Parse({"-RegServer", "now"}).optionFile, u"now");
}

// A key the program does not know, and an output named both as an argument
// and with -t, are refused: the reason, then the usage text, exit 2. Asked
// for help, the program gives it.
TEST(CommandLine, UnknownKeysAndAnOutputNamedTwiceAreRefused) {
  const struct {
    std::vector<std::string> arguments;
    std::u16string refusal;
  } cases[] = {
      {{"a.qvopt", "b.cut", "-x"}, u"Unknown key: -x"},
      {{"a.qvopt", "b.cut", "-performance:sox"}, u"Unknown key: -performance:sox"},
      // Keys compare with case, so -H is not the help key.
      {{"a.qvopt", "b.cut", "-H"}, u"Unknown key: -H"},
      {{"-performance:DOM", "a.qvopt", "b.cut"}, u"Unknown key: -performance:DOM"},
      {{"a.qvopt", "b.cut", "-x", "-"}, u"Unknown key: -x"},
      {{"a.qvopt", "b.cut", "c.tap", "-t", "d.tap"}, u"The output is named twice: as an argument and with -t"},
      {{"-t", "d.tap", "a.qvopt", "b.cut", "c.tap"}, u"The output is named twice: as an argument and with -t"},
      {{"a.qvopt", "b.cut", "c.tap", "-t"}, u"The output is named twice: as an argument and with -t"},
      // A key named twice, and a key without the name that must follow it.
      {{"a.qvopt", "b.cut", "-t", "x.tap", "-t", "y.tap"}, u"The output is named twice with -t"},
      {{"a.qvopt", "b.cut", "-w", "a.mat", "-w", "b.mat"}, u"The delta-workplane file is named twice with -w"},
      {{"a.qvopt", "b.cut", "-t"}, u"A file name must follow the key -t"},
      {{"a.qvopt", "b.cut", "-t", ""}, u"A file name must follow the key -t"},
      {{"a.qvopt", "b.cut", "/t"}, u"A file name must follow the key /t"},
      {{"a.qvopt", "b.cut", "-w"}, u"A file name must follow the key -w"},
      {{"a.qvopt", "b.cut", "-t", "c.tap", "-t"}, u"The output is named twice with -t"},
      // An unknown key is shown with its control characters escaped.
      {{"a.qvopt", "b.cut", "-\x1B[2J"}, u"Unknown key: -\\x1B[2J"},
  };
  for (const auto& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    const qvlCommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, Action::kUsage) << shown;
    EXPECT_EQ(line.usageExitCode, kExitUsage) << shown;
    EXPECT_EQ(line.refusal, c.refusal) << shown;
  }
  const qvlCommandLine help = Parse({"a.qvopt", "b.cut", "-x", "-h"});
  EXPECT_EQ(help.usageExitCode, kExitSucceeded);
  EXPECT_EQ(help.refusal, u"");
  EXPECT_EQ(Parse({"a.qvopt", "b.cut"}).refusal, u"");
}

TEST(CommandLine, EmbeddingInAnyCaseStartsTheServerAndEndsTheParsing) {
  for (const char* name : {"-embedding", "-Embedding", "-EMBEDDING", "/Embedding"}) {
    const qvlCommandLine line = Parse({"a.qvopt", "b.cut", name, "-d"});
    EXPECT_EQ(line.action, Action::kServer) << name;
    EXPECT_FALSE(line.directoryMode) << name;
  }
  EXPECT_EQ(Parse({"-Embedding"}).action, Action::kServer);
  EXPECT_EQ(Parse({"-h", "-Embedding"}).action, Action::kUsage);
}

TEST(CommandLine, RegistrationSwitchesCountOnlyAsTheWholeLastArgument) {
  const struct {
    std::vector<std::string> arguments;
    Action action;
  } cases[] = {
      {{"-RegServer"}, Action::kRegisterServer},
      {{"/regserver"}, Action::kRegisterServer},
      {{"a.qvopt", "-REGSERVER"}, Action::kRegisterServer},
      {{"-UnregServer"}, Action::kUnregisterServer},
      {{"/unregserver"}, Action::kUnregisterServer},
      {{"\\RegServer"}, Action::kUsage},
      {{"-RegServer", "now"}, Action::kUsage},
      {{"a.qvopt", "b.cut", "-RegServer", "c.tap"}, Action::kConsoleRun},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.arguments).action, c.action) << ::testing::PrintToString(c.arguments);
}

TEST(CommandLine, ProgramNameIsArgumentZerosFileNameWithoutExtension) {
  const struct {
    std::u16string path, name;
  } cases[] = {
      {u"qvlBatch", u"qvlBatch"},
      {u"./qvlBatch", u"qvlBatch"},
      {u"/opt/q.v1/sys/exec/qvlBatch", u"qvlBatch"},
      {u"C:\\q\\sys\\exec\\qvlBatch.exe", u"qvlBatch"},
      {u"qvlBatch.exe", u"qvlBatch"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramNameOf(c.path), c.name);
  EXPECT_EQ(Parse({}).programName, u"qvlBatch");
}

}  // namespace
