/*
 * Turns a case folder into runs of the batch program and gathers what each run leaves.
 * ReadProgramCase reads case.txt, fills in what it does not say from the folder and the example
 * names, and collects everything wrong in one problem text instead of stopping. RunProgramCase
 * takes that result with a list of variants, fills one work folder for each, starts the child
 * processes, then compares each folder with its state before the start. It does not look at the
 * problem text, so a caller has to do so before running. The bytes a run gets come from
 * OptionBytes and InputBytes, which read the files afresh on each call.
 */
#include "tests/programs/testing/ProgramCase.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "batch/testing/qvlChildProcess.h"
#include "tests/programs/testing/CldataRecords.h"

namespace qvtest {

namespace fs = std::filesystem;

namespace {

// Splits at any white space, so repeated blanks and the '\r' of a CRLF line vanish. A value in
// case.txt therefore cannot hold a blank: it would arrive as two words.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A path with a folder in it is the repository's; a bare name the case's.
fs::path CaseFile(const fs::path& folder, const std::string& name) {
  return name.find('/') == std::string::npos ? folder / name : fs::path(QV_SOURCE_DIR) / name;
}

// Gives nothing both when no file fits and when a second one turns up, so the choice never hangs
// on the order in which the directory is listed.
std::optional<fs::path> OnlyFileWithExtension(const fs::path& folder, const std::string& extension) {
  std::optional<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == extension) {
      if (found) return std::nullopt;
      found = entry.path();
    }
  return found;
}

// On the 5-axis example machine a multi-axis program is read back through
// the machine's kinematics; a 3-axis one, where A and C stay at 0 and X, Y
// and Z are the tool tip, goes through rs274's moves, which follow its arcs
// and cycles too.
std::string FiveAxisExampleCheck(const fs::path& input) {
  // ReadProgramCase calls this even after it has noted a missing input, so a path that is empty or
  // does not exist must get an answer here.
  if (input.empty() || !fs::exists(input)) return "read";
  const std::optional<std::vector<CldataRecord>> records = ReadAsciiCldata(ReadWholeFile(input));
  if (!records) return "read";
  // One such record with a number other than zero, anywhere in the input, decides for the
  // kinematics; a record without the number counts as zero.
  for (const CldataRecord& record : *records)
    if (record.recordClass == 9000 && record.code == 2 && record.Number(1).value_or(0) != 0) return "kinematics";
  return "moves";
}

// The search goes on behind the text just put in. Turning "\n" into "\r\n" would otherwise find
// the same "\n" again and never end; an empty `from` is turned away because it is found at every
// position.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Every regular file under `folder`, by path relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
  // Keeps whole contents rather than times or sizes, so two of these maps show exactly which files
  // differ. A link to a file is read through to its target's bytes.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path());
  return files;
}

// Binary mode keeps the line ends as given, and making the parent folders lets a name hold a
// folder of its own.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// The roads turn fastest: sax and dom with ascii and binary give sax-ascii, dom-ascii, sax-binary,
// dom-binary. RunProgramCase returns its runs in the order of the list it is given.
std::vector<ProgramVariant> ProgramCase::Variants() const {
  std::vector<ProgramVariant> variants;
  for (const std::string& encoding : encodings)
    for (const std::string& road : roads) variants.push_back({road, encoding});
  return variants;
}

// Only "binary" converts; any other encoding hands on the file's bytes. Input that cannot be read
// as ASCII CLDATA gives an empty string, which ReadProgramCase takes as the sign to note a
// problem.
std::string ProgramCase::InputBytes(const std::string& encoding) const {
  const std::string bytes = ReadWholeFile(input);
  if (encoding != "binary") return bytes;
  const auto records = ReadAsciiCldata(bytes);
  return records ? BinaryCldata(*records) : std::string();
}

std::string ProgramCase::OptionName() const { return optionName.empty() ? optionFile.filename().string() : optionName; }

// The problem text is dropped here because ReadProgramCase has already tried the same changes and
// noted what failed. After a failure these are the unchanged bytes.
std::string ProgramCase::OptionBytes() const {
  const std::string bytes = ReadWholeFile(optionFile);
  if (optionChanges.empty()) return bytes;
  std::string problem;
  return ApplyOptionChanges(bytes, ReadWholeFile(optionChanges), problem);
}

std::string ApplyOptionChanges(const std::string& text, const std::string& changes, std::string& problem) {
  // The blocks: text to find, text to put in its place.
  std::vector<std::pair<std::string, std::string>> blocks;
  // Points at the half of the last block that lines now go to, null before the first "replace".
  // Growing the vector can move the blocks, so it is set anew right after each emplace_back.
  std::string* into = nullptr;
  std::istringstream in(changes);
  for (std::string line; std::getline(in, line);) {
    // Lines are held without '\r' and joined with "\n", so the changes file may have either kind
    // of line end. After the first "replace", blank lines and "#" lines are text too: a blank line
    // between two blocks belongs to the replacement above it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "replace") {
      blocks.emplace_back();
      into = &blocks.back().first;
    } else if (line == "with" && !blocks.empty() && into == &blocks.back().first) {
      into = &blocks.back().second;
    } else if (into) {
      *into += line + "\n";
    } else if (!line.empty() && line.front() != '#') {
      problem = "option-changes.txt: a line before the first \"replace\": " + line;
      return text;
    }
  }
  // The example's line ends: its lines are found whatever this file's are.
  const bool crlf = text.find("\r\n") != std::string::npos;
  // The blocks work on a copy, so that a later block's failure can still return the text with none
  // of them applied.
  std::string result = text;
  for (auto& [find, replacement] : blocks) {
    if (crlf) {
      find = Replaced(find, "\n", "\r\n");
      replacement = Replaced(replacement, "\n", "\r\n");
    }
    // Each block is looked for in the result of the blocks before it. The text to find ends with a
    // line end but may begin inside a line: "b" also matches the end of a line "ab". Searching
    // again from at + 1 catches a second match even where it overlaps the first.
    const std::size_t at = result.find(find);
    if (find.empty() || at == std::string::npos || result.find(find, at + 1) != std::string::npos) {
      problem = "option-changes.txt: the text to replace does not stand exactly once in the option file: " +
                find.substr(0, find.find('\n'));
      return text;
    }
    result.replace(at, find.size(), replacement);
  }
  return result;
}

// Counts a machine line even when it lacks its option file; ReadProgramCase is what notes that as
// a problem. A missing case.txt gives an empty list.
std::vector<std::string> CaseMachines(const fs::path& folder) {
  std::vector<std::string> machines;
  std::ifstream in(folder / "case.txt");
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> words = Words(line);
    if (words.size() > 1 && words.front() == "machine") machines.push_back(words[1]);
  }
  return machines;
}

// First takes the lines of case.txt, then fills what they left empty. The order of the later steps
// matters: the output name needs the input, the interpreter needs the option file and its changes,
// and the encodings need the problems found so far. When a key comes twice the last line wins,
// except known-fault, whose words add up.
ProgramCase ReadProgramCase(const fs::path& folder, const std::string& machine) {
  ProgramCase c;
  c.folder = folder;
  c.machine = machine;
  c.expectedFolder = machine.empty() ? folder : folder / machine;
  std::vector<std::string> problems;
  bool machineFound = false;
  std::ifstream in(folder / "case.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& key = words.front();
    const std::vector<std::string> values(words.begin() + 1, words.end());
    const std::string value = values.empty() ? std::string() : values.front();
    if (key == "option") {
      c.optionFile = CaseFile(folder, value);
      if (values.size() > 1) c.optionName = values[1];
    }
    // machine <name> <option file> [<its name in the work folder>]
    else if (key == "machine") {
      // Lines for other machines are passed over, but a line that is too short is a problem
      // whichever machine is asked for.
      if (values.size() < 2) problems.push_back("a machine line without its name and option file");
      else if (values[0] == machine) {
        machineFound = true;
        c.optionFile = CaseFile(folder, values[1]);
        if (values.size() > 2) c.optionName = values[2];
      }
    } else if (key == "option-changes")
      c.optionChanges = CaseFile(folder, value);
    else if (key == "input")
      c.input = CaseFile(folder, value);
    else if (key == "arguments")
      c.arguments = values;
    else if (key == "command")
      c.command = values;
    else if (key == "roads")
      c.roads = values;
    else if (key == "encodings")
      c.encodings = values;
    else if (key == "output")
      c.output = value;
    else if (key == "interpreter")
      c.interpreter = value;
    else if (key == "known-fault")
      for (const std::string& word : values) c.knownFault += (c.knownFault.empty() ? "" : " ") + word;
    else
      problems.push_back("unknown key '" + key + "'");
  }
  if (!machine.empty() && !machineFound) problems.push_back("no machine line names " + machine);
  if (machine.empty() && !CaseMachines(folder).empty()) problems.push_back("the case names machines: run it on one");
  if (c.optionFile.empty()) c.optionFile = OnlyFileWithExtension(folder, ".qvopt").value_or(fs::path());
  if (c.optionChanges.empty() && fs::exists(folder / "option-changes.txt"))
    c.optionChanges = folder / "option-changes.txt";
  if (!c.optionChanges.empty() && !fs::exists(c.optionChanges)) problems.push_back("no " + c.optionChanges.string());
  else if (!c.optionChanges.empty()) {
    std::string problem;
    // A trial run for its problem text alone; the changed text is thrown away and made again by
    // OptionBytes.
    if (!c.optionFile.empty() && fs::exists(c.optionFile))
      ApplyOptionChanges(ReadWholeFile(c.optionFile), ReadWholeFile(c.optionChanges), problem);
    if (!problem.empty()) problems.push_back(problem);
  }
  // The loop does not stop at the first hit, so the last name that exists wins: with input.cut and
  // input.cxm both there, input.cxm is taken.
  if (c.input.empty())
    for (const char* name : {"input.cut", "input.xml", "input.cxm"})
      if (fs::exists(folder / name)) c.input = folder / name;
  // A command of its own names its files itself (from files/, say).
  const bool ownCommand = !c.command.empty();
  if (!ownCommand && (c.optionFile.empty() || !fs::exists(c.optionFile))) problems.push_back("no option file");
  if (!ownCommand && (c.input.empty() || !fs::exists(c.input))) problems.push_back("no input");
  // The stem drops folder and extension, so input.cut gives input.tap at the top of the work
  // folder.
  if (c.output.empty() && !c.input.empty()) c.output = c.input.stem().string() + ".tap";
  // A changed example is checked only as the case asks.
  if (c.interpreter.empty() && !c.optionChanges.empty()) c.interpreter = "none";
  if (c.interpreter.empty()) {
    const fs::path examples = fs::path(QV_SOURCE_DIR) / "examples";
    // Paths are compared as written, not by content: a copy of an example in the case's own folder
    // gets "none".
    c.interpreter = c.optionFile == examples / "mill3axis.qvopt"      ? "moves"
                    : c.optionFile == examples / "mill5axis_ac.qvopt" ? FiveAxisExampleCheck(c.input)
                                                                      : "none";
  }
  if (c.encodings.empty() && problems.empty() && c.input.empty()) c.encodings = {"as-is"};
  // Once a problem is noted the encodings stay empty unless case.txt names them, and Variants then
  // gives nothing to run.
  if (c.encodings.empty() && problems.empty()) {
    const std::string input = ReadWholeFile(c.input);
    if (ReadAsciiCldata(input)) c.encodings = {"ascii", "binary"};
    else if (input.rfind(";", 0) == 0)
      problems.push_back("the input is ASCII CLDATA that the test helper cannot read");
    else
      c.encodings = {"as-is"};
  }
  // Catches an encodings line that asks for binary although the input cannot be converted.
  for (const std::string& encoding : c.encodings)
    if (encoding == "binary" && c.InputBytes("binary").empty())
      problems.push_back("the input is no ASCII CLDATA to write as binary");
  for (const std::string& problem : problems) c.problem += (c.problem.empty() ? "" : "; ") + problem;
  return c;
}

std::vector<fs::path> ProgramCaseFolders(const fs::path& root) {
  std::vector<fs::path> folders;
  // Cases stand in topic folders; a case's own folders (files/, expected/)
  // are no cases and are not searched.
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry)
    if (entry->is_directory() && fs::exists(entry->path() / "case.txt")) {
      folders.push_back(entry->path());
      entry.disable_recursion_pending();
    }
  // Directory iterators promise no order; sorting makes the list the same on every run.
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::string NormalisedConsole(std::string console, const fs::path& workFolder) {
  // The folder goes first: were the version text replaced before it, a folder path holding that
  // text would no longer match.
  console = Replaced(console, workFolder.string(), "{case}");
  console = Replaced(console, QV_PRODUCT_VERSION, "{version}");
  // The ticker writes a dot every half second while a run is active, at the
  // end of whatever line is open; the roads count progress differently
  // (records or commands). Neither is part of what a case shows.
  std::istringstream in(console);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" Records Processed (") != std::string::npos) continue;
    // "Reading cutfile records..." loses its dots, and a line of dots alone becomes an empty line.
    // Other lines keep theirs, so a sentence's full stop survives.
    if (line.rfind("Reading cutfile records", 0) == 0 || line.find_first_not_of('.') == std::string::npos)
      line.erase(line.find_last_not_of('.') + 1);
    out += line + "\n";
  }
  // getline does not tell whether the last line was closed, so the line end added above is taken
  // off again when the console had none.
  if (!console.empty() && console.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

std::vector<ProgramRun> RunProgramCase(const ProgramCase& c, const std::vector<ProgramVariant>& variants,
                                       const fs::path& workRoot) {
  struct Started {
    fs::path folder;
    std::map<std::string, std::string> placed;
    std::unique_ptr<BatchChild> child;
  };
  std::vector<Started> started;
  for (const ProgramVariant& variant : variants) {
    Started s;
    s.folder = workRoot / variant.Name();
    fs::create_directories(s.folder);
    // Links are placed as links: a case may put one where the run writes.
    if (fs::exists(c.folder / "files"))
      fs::copy(c.folder / "files", s.folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (!c.optionFile.empty()) WriteFile(s.folder / c.OptionName(), c.OptionBytes());
    if (!c.input.empty()) WriteFile(s.folder / c.input.filename(), c.InputBytes(variant.encoding));
    // Must come after the last file is placed and before the child starts, since everything that
    // differs from this map is counted as the run's doing.
    s.placed = FilesUnder(s.folder);
    // A command of the case's own replaces the option file, input and arguments, but the road
    // switch is still added behind it.
    std::vector<std::string> arguments = c.command;
    if (arguments.empty()) {
      arguments = {c.OptionName(), c.input.filename().string()};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    }
    arguments.push_back("-performance:" + variant.road);
    s.child = std::make_unique<BatchChild>(s.folder, arguments);
    started.push_back(std::move(s));
  }
  std::vector<ProgramRun> runs;
  // Waiting has a loop of its own so that every child is started before the first is waited for;
  // in the loop above it would make the runs go one after another.
  for (Started& s : started) {
    ProgramRun run;
    const ChildOutcome outcome = s.child->Wait();
    run.exitCode = outcome.exitCode;
    run.console = NormalisedConsole(outcome.console, s.folder);
    std::map<std::string, std::string> after = FilesUnder(s.folder);
    after.erase("console.log");
    for (const auto& [path, bytes] : s.placed) {
      const auto now = after.find(path);
      if (now == after.end()) run.changes += "removed " + path + "\n";
      else if (now->second != bytes)
        run.changes += "changed " + path + "\n";
    }
    const std::string errPath = fs::path(c.output).replace_extension(".err").string();
    for (const auto& [path, bytes] : after) {
      // A placed file whose bytes are the same counts as untouched, even if the run wrote it
      // again. One with new bytes appears twice: as a "changed" line and, with its content, as nc,
      // err or another file.
      if (s.placed.count(path) && s.placed.at(path) == bytes) continue;
      if (path == c.output) run.nc = bytes;
      else if (path == errPath)
        run.err = bytes;
      else
        run.otherFiles[path] = bytes;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace qvtest
