#pragma once
// One whole-program golden case: a folder under tests/programs holding what
// a user gives qvlBatch (option file, input, extra files and arguments) and
// what the run must leave (NC file or marked .err file, console text, exit
// status). tests/programs/README.md describes the folder.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

// One way to run a case: a road and an encoding of the CLDATA input.
struct ProgramVariant {
  std::string road;      // "sax" or "dom"
  std::string encoding;  // "ascii", "binary", or "as-is" for input that is not ASCII CLDATA
  std::string Name() const { return road + "-" + encoding; }
};

struct ProgramCase {
  std::filesystem::path folder;
  // The machine this run of the case is on, for a case that names several
  // (`machine` lines); empty for a case of one option file.
  std::string machine;
  // Where the expected files stand: the case's folder, or the machine's
  // folder inside it.
  std::filesystem::path expectedFolder;
  std::filesystem::path optionFile;  // the case's own or an example's
  // The option file's name in the work folder (its own name when empty).
  std::string optionName;
  // The case's option-changes.txt, applied to the option file: a case that
  // needs a changed example carries only its change.
  std::filesystem::path optionChanges;
  std::filesystem::path input;
  std::vector<std::string> arguments;  // placed between the input and the road switch
  std::vector<std::string> command;    // when given, every argument before the road switch
  std::vector<std::string> roads = {"sax", "dom"};
  std::vector<std::string> encodings;  // from case.txt, or all the input has
  std::string output;                  // the NC file's path in the work folder
  std::string interpreter;             // "moves", "kinematics", "read" or "none"
  // A fault the kinematics check must still find (until its mend), said in words.
  std::string knownFault;
  // What is wrong with case.txt or the files it names; empty when sound.
  std::string problem;

  std::vector<ProgramVariant> Variants() const;
  // The option file as the run gets it (its changes applied), and its name.
  std::string OptionBytes() const;
  std::string OptionName() const;
  // The input's words, as written into the work folder for `encoding`.
  std::string InputBytes(const std::string& encoding) const;
};

// The case in `folder`, on `machine` when its case.txt names machines.
ProgramCase ReadProgramCase(const std::filesystem::path& folder, const std::string& machine = {});
// The machines a case's `machine` lines name, in their order; none for a
// case of one option file.
std::vector<std::string> CaseMachines(const std::filesystem::path& folder);

// Applies option changes (the text of an option-changes.txt) to `text`:
// "replace" on a line of its own, the lines to find, "with", the lines
// that take their place; "#" lines before the first "replace" are
// comments. Each text to find must stand in `text` exactly once; what
// does not is said in `problem` (and nothing is applied).
std::string ApplyOptionChanges(const std::string& text, const std::string& changes, std::string& problem);
// Every case folder (one holding case.txt) under `root`, at any depth (cases
// stand in topic folders), sorted.
std::vector<std::filesystem::path> ProgramCaseFolders(const std::filesystem::path& root);

// What one run left behind.
struct ProgramRun {
  int exitCode = -1;
  std::string console;                            // with the work folder and version as placeholders
  std::optional<std::string> nc;                  // the NC file at the case's output path
  std::optional<std::string> err;                 // the same path with ".err"
  std::map<std::string, std::string> otherFiles;  // other new files, by relative path
  std::string changes;  // "changed <path>" / "removed <path>" lines for files placed before the run
};

// Prepares the work folder of each variant, runs them all at once and
// collects what each left.
std::vector<ProgramRun> RunProgramCase(const ProgramCase& programCase, const std::vector<ProgramVariant>& variants,
                                       const std::filesystem::path& workRoot);

// The console text with the places a run differs in written as placeholders:
// the work folder as {case}, the product version as {version}, the ticker's
// progress dots dropped.
std::string NormalisedConsole(std::string console, const std::filesystem::path& workFolder);

}  // namespace qvtest
