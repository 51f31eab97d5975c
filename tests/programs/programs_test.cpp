// Whole-program golden cases: each folder under tests/programs is run
// through the built qvlBatch on both roads (and, for ASCII CLDATA input, as
// binary CLDATA too), and every run must leave the recorded NC or .err file,
// console text and exit status. The NC programs of the ISO example machines
// are read by a real G-code interpreter as well (testing/InterpreterCheck.h).
//
// After a reviewed change of the output, QV_ACCEPT_GOLDEN=1 rewrites the
// expected files from the first variant's run; the other variants must
// still agree with it.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "tests/programs/testing/CldataListing.h"
#include "tests/programs/testing/InterpreterCheck.h"
#include "tests/programs/testing/ProgramCase.h"

namespace {

namespace fs = std::filesystem;
using qvtest::ProgramCase;
using qvtest::ProgramRun;
using qvtest::ReadWholeFile;

// qvlBatch registers the libraries it loads in the user's settings file: a
// store of this test's own keeps it from loading another build's libraries.
const qvtest::TempUserSettings kOwnSettings;

bool Accepting() {
  const char* accept = std::getenv("QV_ACCEPT_GOLDEN");
  return accept && std::string(accept) == "1";
}

std::optional<std::string> ReadIfThere(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return ReadWholeFile(path);
}

void WriteOrRemove(const fs::path& path, const std::optional<std::string>& bytes) {
  if (!bytes) {
    fs::remove(path);
    return;
  }
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << *bytes;
}

// What a case's folder says its runs must leave.
struct Expected {
  int exitCode = -1;
  std::string console;
  std::optional<std::string> nc;
  std::optional<std::string> err;
  std::map<std::string, std::string> otherFiles;
  std::string changes;
};

Expected ReadExpected(const fs::path& folder) {
  Expected e;
  e.exitCode = std::atoi(ReadIfThere(folder / "exit.txt").value_or("-1").c_str());
  e.console = ReadIfThere(folder / "console.txt").value_or("");
  e.nc = ReadIfThere(folder / "expected.nc");
  e.err = ReadIfThere(folder / "expected.err");
  e.changes = ReadIfThere(folder / "changes.txt").value_or("");
  if (fs::exists(folder / "expected"))
    for (const auto& entry : fs::recursive_directory_iterator(folder / "expected"))
      if (entry.is_regular_file())
        e.otherFiles[fs::relative(entry.path(), folder / "expected").string()] = ReadWholeFile(entry.path());
  return e;
}

void Accept(const fs::path& folder, const ProgramRun& run) {
  WriteOrRemove(folder / "exit.txt", std::to_string(run.exitCode) + "\n");
  WriteOrRemove(folder / "console.txt", run.console);
  WriteOrRemove(folder / "expected.nc", run.nc);
  WriteOrRemove(folder / "expected.err", run.err);
  WriteOrRemove(folder / "changes.txt", run.changes.empty() ? std::nullopt : std::optional<std::string>(run.changes));
  fs::remove_all(folder / "expected");
  for (const auto& [path, bytes] : run.otherFiles) WriteOrRemove(folder / "expected" / path, bytes);
}

// A case on one of its machines (none for a case of one option file).
struct CaseOnMachine {
  fs::path folder;
  std::string machine;
};

void PrintTo(const CaseOnMachine& param, std::ostream* out) {
  *out << param.folder.string() << (param.machine.empty() ? "" : " on " + param.machine);
}

// QV_PROGRAMS_TOPIC, when set, keeps the cases of one topic folder: CTest
// runs each topic as an entry of its own.
bool InChosenTopic(const fs::path& folder) {
  const char* topic = std::getenv("QV_PROGRAMS_TOPIC");
  return !topic || !*topic || *fs::relative(folder, fs::path(QV_PROGRAMS_DIR)).begin() == topic;
}

std::vector<CaseOnMachine> CasesOnTheirMachines() {
  std::vector<CaseOnMachine> params;
  for (const fs::path& folder : qvtest::ProgramCaseFolders(fs::path(QV_PROGRAMS_DIR))) {
    if (!InChosenTopic(folder)) continue;
    const std::vector<std::string> machines = qvtest::CaseMachines(folder);
    if (machines.empty()) params.push_back({folder, {}});
    for (const std::string& machine : machines) params.push_back({folder, machine});
  }
  return params;
}

// Beside a case's own ASCII CLDATA input stands the listing of its records
// (input.cut: input.listing.txt), written when the case is accepted; a
// listing that no longer matches its input fails the case.
void CheckListing(const ProgramCase& programCase) {
  const fs::path& input = programCase.input;
  if (input.empty() || input.parent_path() != programCase.folder || !fs::exists(input)) return;
  const auto records = qvtest::ReadAsciiCldata(ReadWholeFile(input));
  if (!records) return;
  const fs::path listingPath = fs::path(input).replace_extension(".listing.txt");
  const std::string listing = qvtest::CldataListing(*records, input.filename().string());
  if (Accepting()) WriteOrRemove(listingPath, listing);
  EXPECT_EQ(ReadIfThere(listingPath).value_or(""), listing)
      << listingPath.filename().string() << " is missing or is not the listing of " << input.filename().string()
      << ": QV_ACCEPT_GOLDEN=1 rewrites it (review the difference)";
}

class ProgramCaseTest : public testing::TestWithParam<CaseOnMachine> {};

TEST_P(ProgramCaseTest, LeavesTheRecordedFilesConsoleAndExitStatus) {
  const ProgramCase programCase = qvtest::ReadProgramCase(GetParam().folder, GetParam().machine);
  ASSERT_TRUE(programCase.problem.empty()) << programCase.problem;
  const qvtest::TempFolder work;
  const std::vector<qvtest::ProgramVariant> variants = programCase.Variants();
  // In the XML report: how many runs the case made.
  RecordProperty("variants", static_cast<int>(variants.size()));
  CheckListing(programCase);
  const std::vector<ProgramRun> runs = qvtest::RunProgramCase(programCase, variants, work.Path());
  if (Accepting()) Accept(programCase.expectedFolder, runs.front());
  const Expected expected = ReadExpected(programCase.expectedFolder);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(variants[i].Name());
    const ProgramRun& run = runs[i];
    EXPECT_EQ(run.exitCode, expected.exitCode) << run.console;
    EXPECT_EQ(run.console, expected.console);
    EXPECT_EQ(run.nc.has_value(), expected.nc.has_value()) << "NC file " << programCase.output;
    if (run.nc && expected.nc) {
      EXPECT_EQ(*run.nc, *expected.nc);
    }
    EXPECT_EQ(run.err.has_value(), expected.err.has_value()) << "marked .err file";
    if (run.err && expected.err) {
      EXPECT_EQ(*run.err, *expected.err);
    }
    EXPECT_EQ(run.otherFiles, expected.otherFiles);
    EXPECT_EQ(run.changes, expected.changes);
  }
  if (programCase.interpreter != "none" && expected.exitCode == 0 && expected.nc)
    qvtest::CheckWithInterpreter(programCase, *expected.nc, work.Path());
}

// The case's folder under tests/programs and its machine, "topic/case" on
// "mill3axis" as "topic_case_mill3axis".
std::string CaseName(const testing::TestParamInfo<CaseOnMachine>& info) {
  std::string name = fs::relative(info.param.folder, fs::path(QV_PROGRAMS_DIR)).generic_string();
  if (!info.param.machine.empty()) name += "/" + info.param.machine;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCaseTest, testing::ValuesIn(CasesOnTheirMachines()), CaseName);

}  // namespace
