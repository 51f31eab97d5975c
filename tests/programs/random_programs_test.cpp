// Random multi-toolpath programs on the 5-axis example machine: each is
// written as ASCII CLDATA (testing/RandomProgram.h), run through the built
// qvlBatch on the streaming road, the document road and, for some, as binary
// CLDATA, and read back by rs274 and the forward-kinematics reader. Single
// cases find the faults one knows of; these find the next one where a
// toolpath starts, a tool changes or a workplane comes.
//
// QV_RANDOM_PROGRAMS_SEED, _FIRST and _COUNT choose the programs (README.md);
// a failing program's CLDATA and NC are kept in QV_RANDOM_PROGRAMS_KEEP (by
// default a folder under the system's temporary folder) for reproduction.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "tests/programs/testing/CldataRecords.h"
#include "tests/programs/testing/InterpreterCheck.h"
#include "tests/programs/testing/ProgramCase.h"
#include "tests/programs/testing/RandomProgram.h"
#include "tests/programs/testing/RandomShopJob.h"

namespace {

namespace fs = std::filesystem;

// qvlBatch registers the libraries it loads in the user's settings file: a
// store of this test's own keeps it from loading another build's libraries.
const qvtest::TempUserSettings kOwnSettings;

constexpr std::uint64_t kDefaultSeed = 59;
constexpr int kDefaultCount = 30;
constexpr int kDefaultShopJobCount = 20;

long long Setting(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoll(value) : fallback;
}

fs::path KeepFolder() {
  const char* value = std::getenv("QV_RANDOM_PROGRAMS_KEEP");
  return value && *value ? fs::path(value) : fs::temp_directory_path() / "quorvel-random-programs";
}

int FailureCount() {
  const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failures += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failures;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// One variant of a program: a road and an encoding.
struct Variant {
  const char* road;
  const char* encoding;
  std::string Name() const { return std::string(road) + "-" + encoding; }
};

TEST(RandomPrograms, FollowTheirToolpathsOnTheExampleMachine) {
  const std::uint64_t seed = static_cast<std::uint64_t>(Setting("QV_RANDOM_PROGRAMS_SEED", kDefaultSeed));
  const int first = static_cast<int>(Setting("QV_RANDOM_PROGRAMS_FIRST", 0));
  const int count = static_cast<int>(Setting("QV_RANDOM_PROGRAMS_COUNT", kDefaultCount));
  const fs::path option = fs::path(QV_SOURCE_DIR) / "examples/mill5axis_ac.qvopt";
  const qvtest::TempFolder work;
  for (int index = first; index < first + count; ++index) {
    const std::string where =
        "QV_RANDOM_PROGRAMS_SEED=" + std::to_string(seed) + " QV_RANDOM_PROGRAMS_FIRST=" + std::to_string(index);
    SCOPED_TRACE(where);
    const int failuresBefore = FailureCount();
    const std::string cldata = qvtest::RandomProgramCldata(seed, index);
    const auto records = qvtest::ReadAsciiCldata(cldata);
    ASSERT_TRUE(records) << cldata;
    // Every program on both roads, and as binary CLDATA (single-precision
    // reals, so only read back) on one road or the other.
    const std::vector<Variant> variants = {
        {"sax", "ascii"}, {"dom", "ascii"}, {index % 2 == 0 ? "sax" : "dom", "binary"}};
    const fs::path folder = work.Path() / std::to_string(index);
    std::vector<std::unique_ptr<qvtest::BatchChild>> children;
    for (const Variant& variant : variants) {
      const fs::path run = folder / variant.Name();
      Write(run / option.filename(), qvtest::ReadWholeFile(option));
      Write(run / "random.cut", std::string(variant.encoding) == "ascii" ? cldata : qvtest::BinaryCldata(*records));
      children.push_back(std::make_unique<qvtest::BatchChild>(
          run, std::vector<std::string>{option.filename().string(), "random.cut",
                                        std::string("-performance:") + variant.road}));
    }
    std::vector<std::string> ncs;
    for (std::size_t v = 0; v < variants.size(); ++v) {
      SCOPED_TRACE(variants[v].Name());
      const qvtest::ChildOutcome outcome = children[v]->Wait();
      const fs::path nc = folder / variants[v].Name() / "random.tap";
      EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
      ncs.push_back(fs::exists(nc) ? qvtest::ReadWholeFile(nc) : std::string());
      if (outcome.exitCode != 0 || ncs.back().empty()) continue;
      qvtest::ProgramCase programCase;
      programCase.optionFile = option;
      programCase.input = folder / variants[v].Name() / "input.cut";
      Write(programCase.input, cldata);
      programCase.interpreter = "kinematics";
      qvtest::CheckWithInterpreter(programCase, ncs.back(), folder / variants[v].Name());
    }
    // The roads give the same program from the same records.
    EXPECT_EQ(ncs[0], ncs[1]) << "the document road's NC differs from the streaming road's";
    if (FailureCount() == failuresBefore) continue;
    const fs::path keep = KeepFolder() / ("seed-" + std::to_string(seed) + "-program-" + std::to_string(index));
    fs::remove_all(keep);
    Write(keep / "input.cut", cldata);
    for (std::size_t v = 0; v < variants.size(); ++v) Write(keep / (variants[v].Name() + ".tap"), ncs[v]);
    std::cerr << "random program " << index << " of seed " << seed << " failed; its CLDATA and NC are in " << keep
              << "\n  rerun it alone with " << where << " QV_RANDOM_PROGRAMS_COUNT=1\n";
  }
}

// Every cycle block of a toolpath (a cycle's start, and its start again
// over a higher hole) holds the words the toolpath asked for: none of an
// earlier toolpath's. The first fault, or an empty text.
std::string CycleWordFault(const std::string& nc, const std::map<std::string, std::vector<std::string>>& expected) {
  static const char* const kCycleCodes[] = {"G81", "G82", "G83", "G73", "G85"};
  std::istringstream in(nc);
  const std::vector<std::string>* words = nullptr;
  std::string toolpath;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t open = line.find(" (");
    // A toolpath's comment stands alone in its block; a tool change's
    // follows its words.
    if (open != std::string::npos && line.find(' ') == open && line.back() == ')') {
      toolpath = line.substr(open + 2, line.size() - open - 3);
      const auto found = expected.find(toolpath);
      words = found == expected.end() ? nullptr : &found->second;
      continue;
    }
    std::istringstream blockWords(line);
    std::vector<std::string> block;
    for (std::string word; blockWords >> word;) block.push_back(word);
    const bool cycle = std::any_of(std::begin(kCycleCodes), std::end(kCycleCodes), [&](const char* code) {
      return std::find(block.begin(), block.end(), code) != block.end();
    });
    if (!cycle) continue;
    if (!words) return "a cycle in " + toolpath + ", which has none: " + line;
    for (const std::string& word : *words) {
      if (std::find(block.begin(), block.end(), word) == block.end())
        return "the cycle of " + toolpath + " lacks " + word + ": " + line;
    }
  }
  return {};
}

// Random 3-axis shop jobs whose settings vary from toolpath to toolpath, on
// both example machines: rs274 reads each back (every move at its CLDATA
// point, holes drilled to their bottoms from their own R planes, a G98
// cycle travelling no lower than the CAM left the tool, the way onto a
// later FROM point, arcs and chords on their circles), and every cycle
// block holds its own toolpath's words.
TEST(RandomShopJobs, FollowTheirToolpathsOnBothExampleMachines) {
  const std::uint64_t seed = static_cast<std::uint64_t>(Setting("QV_RANDOM_PROGRAMS_SEED", kDefaultSeed));
  const int first = static_cast<int>(Setting("QV_RANDOM_PROGRAMS_FIRST", 0));
  const int count = static_cast<int>(Setting("QV_RANDOM_PROGRAMS_COUNT", kDefaultShopJobCount));
  const qvtest::TempFolder work;
  for (int index = first; index < first + count; ++index) {
    const std::string where =
        "QV_RANDOM_PROGRAMS_SEED=" + std::to_string(seed) + " QV_RANDOM_PROGRAMS_FIRST=" + std::to_string(index);
    SCOPED_TRACE(where);
    const int failuresBefore = FailureCount();
    const qvtest::ShopJob job = qvtest::RandomShopJob(seed, index);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* machine : {"mill3axis", "mill5axis_ac"}) {
      SCOPED_TRACE(machine);
      const fs::path option = fs::path(QV_SOURCE_DIR) / "examples" / (std::string(machine) + ".qvopt");
      std::vector<std::string> ncs;
      for (const char* road : {"sax", "dom"}) {
        // The document road for every third job: it must give the same NC.
        if (std::string(road) == "dom" && index % 3 != 0) continue;
        const fs::path run = work.Path() / std::to_string(index) / machine / road;
        Write(run / option.filename(), qvtest::ReadWholeFile(option));
        Write(run / "job.cut", job.cldata);
        const qvtest::ChildOutcome outcome =
            qvtest::BatchChild(run, {option.filename().string(), "job.cut", std::string("-performance:") + road})
                .Wait();
        EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
        const fs::path nc = run / "job.tap";
        ncs.push_back(fs::exists(nc) ? qvtest::ReadWholeFile(nc) : std::string());
        kept.emplace_back(std::string(machine) + "-" + road + ".tap", ncs.back());
        if (outcome.exitCode != 0 || ncs.back().empty() || ncs.size() > 1) continue;
        qvtest::ProgramCase programCase;
        programCase.optionFile = option;
        programCase.input = run / "job.cut";
        programCase.interpreter = "moves";
        qvtest::CheckWithInterpreter(programCase, ncs.back(), run);
        EXPECT_EQ(CycleWordFault(ncs.back(), job.cycleWords), "");
      }
      if (ncs.size() > 1) {
        EXPECT_EQ(ncs[0], ncs[1]) << "the document road's NC differs from the streaming road's";
      }
    }
    if (FailureCount() == failuresBefore) continue;
    const fs::path keep = KeepFolder() / ("shop-job-seed-" + std::to_string(seed) + "-" + std::to_string(index));
    fs::remove_all(keep);
    Write(keep / "input.cut", job.cldata);
    for (const auto& [name, nc] : kept) Write(keep / name, nc);
    std::cerr << "shop job " << index << " of seed " << seed << " failed; its CLDATA and NC are in " << keep
              << "\n  rerun it alone with " << where << " QV_RANDOM_PROGRAMS_COUNT=1 --gtest_filter=RandomShopJobs.*\n";
  }
}

}  // namespace
