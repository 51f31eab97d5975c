// Every command of the catalogue left out of an example option file, and
// every command the example defines misspelt, on a job of five tools (the
// golden case examples/five-tool-job), through the built qvlBatch. A command
// the job uses and the file leaves out is refused at its first record or
// warned of once, as its catalogue row says; one the job does not use, or
// that writes nothing of its own, leaves the NC as it was. A misspelt code
// is no command of any toolpath: the read ends naming its element and line.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "engine/commands/corCommandCatalogue.h"

namespace {

namespace fs = std::filesystem;

// qvlBatch registers the libraries it loads in the user's settings file: a
// store of this test's own keeps it from loading another build's libraries.
const qvtest::TempUserSettings kOwnSettings;

const fs::path kJob = fs::path(QV_PROGRAMS_DIR) / "examples/five-tool-job/input.cut";

// The commands of the job whose absence the run reports, with the CLDATA
// record it names (0: the program's start, which has none). Every other
// code of the catalogue is one the job does not run, or one whose row says
// nothing is written without it.
struct Used {
  const char* code;
  int record;
};
constexpr Used kUsedByTheJob[] = {
    {"PS", 0},  {"LF", 5},  {"ON", 6},  {"CO", 7},  {"TP", 8},  {"BR", 11}, {"RM", 13}, {"LT", 22},
    {"CD", 29}, {"CY", 29}, {"EY", 29}, {"CT", 38}, {"KC", 59}, {"OF", 62}, {"CR", 63}, {"PE", 63},
};

struct JobRun {
  int exitCode = -1;
  std::string console;
  std::string nc;
};

std::string Read(const fs::path& path) { return fs::exists(path) ? qvtest::ReadWholeFile(path) : std::string(); }

// Runs qvlBatch on the job with each option text, three at a time (the
// machine is shared).
std::vector<JobRun> RunAll(const std::vector<std::string>& optionTexts) {
  std::vector<JobRun> runs(optionTexts.size());
  constexpr std::size_t kAtOnce = 3;
  const qvtest::TempFolder work;
  for (std::size_t first = 0; first < optionTexts.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<qvtest::BatchChild>> children;
    const std::size_t last = std::min(first + kAtOnce, optionTexts.size());
    for (std::size_t i = first; i < last; ++i) {
      const fs::path folder = work.Path() / std::to_string(i);
      fs::create_directories(folder);
      std::ofstream(folder / "machine.qvopt", std::ios::binary) << optionTexts[i];
      children.push_back(std::make_unique<qvtest::BatchChild>(
          folder, std::vector<std::string>{"machine.qvopt", kJob.string(), (folder / "job.tap").string()}));
    }
    for (std::size_t i = first; i < last; ++i) {
      const qvtest::ChildOutcome outcome = children[i - first]->WaitAtMostAMinute();
      runs[i] = {outcome.exitCode, outcome.console, Read(work.Path() / std::to_string(i) / "job.tap")};
    }
  }
  return runs;
}

std::string Code(std::u16string_view code) { return qvtext::Utf16ToUtf8(code); }

// The command element of `code` with its definition; where it starts.
std::regex CommandElement(const std::string& code) {
  return std::regex("\n    <qvl:command id=\"" + code + "\"[^>]*>[\\s\\S]*?</qvl:command>");
}

int LineAt(const std::string& text, std::size_t position) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class CatalogueCommands : public testing::TestWithParam<const char*> {
 protected:
  std::string Example() const { return Read(fs::path(QV_SOURCE_DIR) / "examples" / GetParam()); }
};

TEST_P(CatalogueCommands, LeftOutAreRefusedOrWarnedOfAsTheCatalogueSays) {
  const std::string example = Example();
  ASSERT_FALSE(example.empty());
  std::vector<std::string> texts{example};
  std::vector<const corCommandInfo*> removed;
  for (const corCommandInfo& command : corCommandCatalogue::kCommands) {
    std::smatch element;
    if (!std::regex_search(example, element, CommandElement(Code(command.code)))) continue;
    texts.push_back(example.substr(0, static_cast<std::size_t>(element.position(0))) + element.suffix().str());
    removed.push_back(&command);
  }
  const std::vector<JobRun> runs = RunAll(texts);
  const JobRun& shipped = runs.front();
  ASSERT_EQ(shipped.exitCode, 0) << shipped.console;
  EXPECT_EQ(shipped.console.find("defines no command"), std::string::npos) << shipped.console;

  for (std::size_t i = 0; i < removed.size(); ++i) {
    const corCommandInfo& command = *removed[i];
    const std::string code = Code(command.code);
    const std::string description = Code(command.description);
    const JobRun& run = runs[i + 1];
    SCOPED_TRACE(code + " left out:\n" + run.console);
    if (command.code == corCode::kLinearMove) {
      // Every cut needs it: refused before the run.
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(run.console.find("The option file defines no command LM, which writes every linear move"),
                std::string::npos);
      continue;
    }
    const auto used =
        std::find_if(std::begin(kUsedByTheJob), std::end(kUsedByTheJob), [&](const Used& u) { return u.code == code; });
    const bool usedByTheJob = used != std::end(kUsedByTheJob);
    const std::string named = "The option file defines no command " + code + " (" + description + ")";
    const std::string record = usedByTheJob && used->record > 0 ? std::to_string(used->record) : "";
    if (usedByTheJob && command.undefined == corUndefinedRule::kRefuse) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(Count(run.console, named + ", which CLDATA record " + record + " needs\n"), 1u);
      EXPECT_TRUE(run.nc.empty()) << "no NC file may look complete";
    } else if (usedByTheJob && command.undefined == corUndefinedRule::kWarn) {
      EXPECT_EQ(run.exitCode, 0);
      const std::string warning = record.empty()
                                      ? named + ": nothing is written for it\n"
                                      : named + ": nothing is written for it, from CLDATA record " + record + " on\n";
      EXPECT_EQ(Count(run.console, warning), 1u) << "warned of once";
    } else {
      // Unused, or writing nothing of its own: the NC is the shipped one.
      EXPECT_FALSE(usedByTheJob) << "a command the job uses whose row says nothing of its absence";
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.console.find("defines no command"), std::string::npos);
      EXPECT_EQ(run.nc, shipped.nc);
    }
  }
}

TEST_P(CatalogueCommands, MisspeltAreRefusedNamingTheElementAndLine) {
  const std::string example = Example();
  ASSERT_FALSE(example.empty());
  struct Misspelt {
    std::string code, as;
    int line;
  };
  std::vector<Misspelt> cases;
  std::vector<std::string> texts;
  for (const corCommandInfo& command : corCommandCatalogue::kCommands) {
    const std::string code = Code(command.code);
    const std::string opening = "<qvl:command id=\"" + code + "\"";
    const std::size_t at = example.find(opening);
    if (at == std::string::npos) continue;
    // A slip of one letter into a code that nothing of the file names.
    std::string as;
    for (const char letter : std::string("XZQWJ")) {
      const std::string candidate = std::string(1, code[0]) + letter;
      const bool taken = corCommandCatalogue::Find(qvtext::Utf8ToUtf16(candidate)) != nullptr ||
                         std::regex_search(example, std::regex("\\b" + candidate + "\\b"));
      if (!taken) {
        as = candidate;
        break;
      }
    }
    ASSERT_FALSE(as.empty()) << code;
    std::string text = example;
    text.replace(at, opening.size(), "<qvl:command id=\"" + as + "\"");
    cases.push_back({code, as, LineAt(text, at)});
    texts.push_back(text);
  }
  ASSERT_FALSE(cases.empty());
  const std::vector<JobRun> runs = RunAll(texts);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].code + " written " + cases[i].as + ":\n" + runs[i].console);
    EXPECT_EQ(runs[i].exitCode, 1);
    // A file without its linear move is refused for that before anything else.
    if (cases[i].code == Code(corCode::kLinearMove)) {
      EXPECT_NE(runs[i].console.find("The option file defines no command LM, which writes every linear move"),
                std::string::npos);
      continue;
    }
    EXPECT_NE(runs[i].console.find("Option file element qvl:command in line " + std::to_string(cases[i].line) +
                                   " defines command " + cases[i].as +
                                   ", which no toolpath gives and no item or script names: it never runs"),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(ExampleMachines, CatalogueCommands, testing::Values("mill3axis.qvopt", "mill5axis_ac.qvopt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

}  // namespace
