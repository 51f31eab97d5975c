#pragma once
// The batch program's command line:
//   qvlBatch {optfile.qvopt} {input} [output] [keys]
// read into what the program is to do. Reading it has no side effects; the
// program then registers, prints the usage text, or runs.
#include <span>
#include <string>
#include <string_view>

// How the program ends.
enum qvlExitCode : int {
  kExitSucceeded = 0,  // every file processed, or the usage text asked for
  kExitFailed = 1,     // the start or a file failed
  kExitUsage = 2,      // the usage text, because an argument is missing
  kExitInterrupted = 130,
};

// XML access that a run asks for; the option file may need more.
enum qvlXmlAccess : int {
  kXmlAccessFull = 0,
  kXmlAccessSimplified = 1,
  kXmlAccessNone = 3,
};

struct qvlCommandLine {
  enum class Action {
    kRegisterServer,    // "-RegServer" as the last argument, any case
    kUnregisterServer,  // "-UnregServer" the same way
    kUsage,             // print the usage text and end with usageExitCode
    kConsoleRun,        // run one file, or a folder in directory mode
    kServer,            // "-embedding": serve the automation class
  };

  Action action = Action::kConsoleRun;
  int usageExitCode = kExitSucceeded;
  // Argument 0's file name without its extension, for the usage text.
  std::u16string programName;
  int requestedAccess = kXmlAccessNone;
  bool directoryMode = false;
  std::u16string optionFile;
  std::u16string input;
  std::u16string output;
  std::u16string deltaWorkplaneFile;
  // Why the line is refused (an unknown key, the output named twice, -t
  // or -w without a name); the usage text follows it. Empty when it is not.
  std::u16string refusal;

  // `arguments` as main receives them, argument 0 first. The names keep
  // their bytes, whatever they are (qvtext::PathToUtf16), and every
  // character: quotes too.
  static qvlCommandLine Parse(std::span<const std::string> arguments);
  static qvlCommandLine Parse(int argc, const char* const* argv);
};

// The program's name as the usage text gives it: the file name of `path`
// cut at its last '.'.
std::u16string ProgramNameOf(std::u16string_view path);
