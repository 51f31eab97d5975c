// The product table of the ways the post adds between two CAM records
// (testing/PositioningTable.h): every state the tool is left in, times
// every next first move, times every machine. Each row's program runs
// through the built qvlBatch on both roads and as binary CLDATA, and its NC
// is read back by rs274 (and, on the 5-axis machine, its forward
// kinematics) against the CLDATA, and checked against the obstacles the
// row puts between where the tool stands and where the CAM goes next.
//
// CTest runs a fixed sample (every state on every machine once, every next
// move at least once); QV_POSITIONING_TABLE_ALL=1 runs the whole table, in
// which a row runs alone by its name, e.g.
// --gtest_filter='*after_g98_group_g98_below_clearance_mill3axis'.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "tests/programs/testing/CldataRecords.h"
#include "tests/programs/testing/InterpreterCheck.h"
#include "tests/programs/testing/PositioningTable.h"
#include "tests/programs/testing/ProgramCase.h"

namespace {

namespace fs = std::filesystem;

// qvlBatch registers the libraries it loads in the user's settings file: a
// store of this test's own keeps it from loading another build's libraries.
const qvtest::TempUserSettings kOwnSettings;

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<qvtest::TableRow> Rows() {
  const char* all = std::getenv("QV_POSITIONING_TABLE_ALL");
  return all && *all && std::string(all) != "0" ? qvtest::PositioningTableRows() : qvtest::PositioningTableSample();
}

class PositioningTableTest : public testing::TestWithParam<qvtest::TableRow> {};

TEST_P(PositioningTableTest, AddsNoWayBelowTheToolOrTheNextStartNorTurnsWhileCutting) {
  const qvtest::TableProgram program = qvtest::MakeTableProgram(GetParam());
  const auto records = qvtest::ReadAsciiCldata(program.cldata);
  ASSERT_TRUE(records) << program.cldata;
  const fs::path option = fs::path(QV_SOURCE_DIR) / "examples" / program.optionFile;
  const qvtest::TempFolder work;
  struct Variant {
    const char* road;
    bool binary;
  };
  const Variant variants[] = {{"sax", false}, {"dom", false}, {"sax", true}};
  std::vector<std::string> ncs;
  for (const Variant& variant : variants) {
    const std::string name = std::string(variant.road) + (variant.binary ? "-binary" : "-ascii");
    SCOPED_TRACE(name);
    const fs::path run = work.Path() / name;
    Write(run / option.filename(), qvtest::ReadWholeFile(option));
    Write(run / "input.cut", variant.binary ? qvtest::BinaryCldata(*records) : program.cldata);
    const qvtest::ChildOutcome outcome =
        qvtest::BatchChild(run, {option.filename().string(), "input.cut", std::string("-performance:") + variant.road})
            .Wait();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.console << "\n" << program.cldata;
    const fs::path nc = run / "input.tap";
    ASSERT_TRUE(fs::exists(nc));
    ncs.push_back(qvtest::ReadWholeFile(nc));
    SCOPED_TRACE("NC program:\n" + ncs.back());
    // The binary input's single-precision reals are only read back.
    if (variant.binary) Write(run / "input.cut", program.cldata);
    qvtest::ProgramCase programCase;
    programCase.optionFile = option;
    programCase.input = run / "input.cut";
    programCase.interpreter = program.fiveAxis ? "kinematics" : "moves";
    qvtest::CheckWithInterpreter(programCase, ncs.back(), run);
    EXPECT_EQ(qvtest::ObstacleFault(ncs.back(), program), "");
  }
  EXPECT_EQ(ncs[0], ncs[1]) << "the document road's NC differs from the streaming road's";
}

INSTANTIATE_TEST_SUITE_P(Table, PositioningTableTest, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<qvtest::TableRow>& info) { return info.param.Name(); });

}  // namespace
