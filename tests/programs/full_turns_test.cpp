// The table of full turns (testing/FullTurnTable.h): every row runs through
// the built qvlBatch on both roads, as ASCII and as binary CLDATA, and is
// read back by rs274 (the moves on the 3-axis example, the forward
// kinematics on the 5-axis one): each turn goes once round its own circle
// to its end, a helix a hair from its start too, and a flat circle a hair
// past its start is next to no arc. The roads give the same NC from the
// same records.
//
// CTest runs a fixed sample; QV_FULL_TURNS_ALL=1 runs the whole table, and
// QV_FULL_TURNS_ROW=<index> one row of it.
// A failing row's CLDATA and NC are kept under QV_RANDOM_PROGRAMS_KEEP (by
// default a folder under the system's temporary folder).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "tests/programs/testing/CldataRecords.h"
#include "tests/programs/testing/FullTurnTable.h"
#include "tests/programs/testing/InterpreterCheck.h"
#include "tests/programs/testing/ProgramCase.h"

namespace {

namespace fs = std::filesystem;

// qvlBatch registers the libraries it loads in the user's settings file: a
// store of this test's own keeps it from loading another build's libraries.
const qvtest::TempUserSettings kOwnSettings;

std::vector<qvtest::FullTurnRow> Rows() {
  std::vector<qvtest::FullTurnRow> table = qvtest::FullTurnTable();
  if (const char* row = std::getenv("QV_FULL_TURNS_ROW"); row && *row) {
    const std::size_t index = static_cast<std::size_t>(std::atoll(row));
    return index < table.size() ? std::vector<qvtest::FullTurnRow>{table[index]} : std::vector<qvtest::FullTurnRow>{};
  }
  const char* all = std::getenv("QV_FULL_TURNS_ALL");
  return all && *all && std::string(all) != "0" ? table : qvtest::FullTurnSample();
}

fs::path KeepFolder() {
  const char* value = std::getenv("QV_RANDOM_PROGRAMS_KEEP");
  return value && *value ? fs::path(value) : fs::temp_directory_path() / "quorvel-random-programs";
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

int FailureCount() {
  const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failures += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failures;
}

TEST(FullTurns, GoOnceRoundTheirCircleOnEveryPlaneRoadAndEncoding) {
  const std::vector<qvtest::FullTurnRow> rows = Rows();
  ASSERT_FALSE(rows.empty()) << "QV_FULL_TURNS_ROW names no row of the table";
  const qvtest::TempFolder work;
  const std::vector<qvtest::ProgramVariant> variants = {
      {"sax", "ascii"}, {"dom", "ascii"}, {"sax", "binary"}, {"dom", "binary"}};
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const qvtest::FullTurnRow& row = rows[index];
    SCOPED_TRACE(row.name);
    const int failuresBefore = FailureCount();
    const auto records = qvtest::ReadAsciiCldata(row.cldata);
    ASSERT_TRUE(records) << row.cldata;
    const fs::path option = fs::path(QV_SOURCE_DIR) / "examples" / (row.machine + ".qvopt");
    const fs::path folder = work.Path() / std::to_string(index);
    std::vector<std::unique_ptr<qvtest::BatchChild>> children;
    for (const qvtest::ProgramVariant& variant : variants) {
      const fs::path run = folder / variant.Name();
      Write(run / option.filename(), qvtest::ReadWholeFile(option));
      Write(run / "turn.cut", variant.encoding == "ascii" ? row.cldata : qvtest::BinaryCldata(*records));
      children.push_back(std::make_unique<qvtest::BatchChild>(
          run, std::vector<std::string>{option.filename().string(), "turn.cut", "-performance:" + variant.road}));
    }
    std::vector<std::string> ncs;
    for (std::size_t v = 0; v < variants.size(); ++v) {
      SCOPED_TRACE(variants[v].Name());
      const qvtest::ChildOutcome outcome = children[v]->Wait();
      const fs::path run = folder / variants[v].Name();
      EXPECT_EQ(outcome.exitCode, 0) << outcome.console;
      ncs.push_back(fs::exists(run / "turn.tap") ? qvtest::ReadWholeFile(run / "turn.tap") : std::string());
      if (outcome.exitCode != 0 || ncs.back().empty()) continue;
      // Read back against the records as written: ASCII, or single precision.
      qvtest::ProgramCase programCase;
      programCase.optionFile = option;
      programCase.input = run / "input.cut";
      Write(programCase.input, row.cldata);
      programCase.interpreter = row.machine == "mill3axis" ? "moves" : "kinematics";
      qvtest::CheckWithInterpreter(programCase, ncs.back(), run);
    }
    EXPECT_EQ(ncs[0], ncs[1]) << "the document road's NC differs from the streaming road's (ASCII)";
    EXPECT_EQ(ncs[2], ncs[3]) << "the document road's NC differs from the streaming road's (binary)";
    if (FailureCount() == failuresBefore) continue;
    const fs::path keep = KeepFolder() / ("full-turn-" + std::to_string(row.index));
    fs::remove_all(keep);
    Write(keep / "input.cut", row.cldata);
    for (std::size_t v = 0; v < variants.size(); ++v) Write(keep / (variants[v].Name() + ".tap"), ncs[v]);
    std::cerr << "full turn " << row.index << " (" << row.name << ") failed; its CLDATA and NC are in " << keep
              << "\n  rerun it alone with QV_FULL_TURNS_ROW=" << row.index << "\n";
  }
}

}  // namespace
