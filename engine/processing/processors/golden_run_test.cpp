// End-to-end runs of the engine's document road: the example option file
// read into the engine's state, the hand-written program model of
// testdata/golden/mill3axis_program.xml walked with the transformer stand-in
// linked, and the file compared byte for byte with its golden copy:
// mill3axis.tap (normal mode), mill3axis.htm (debug mode) and
// mill3axis_failed.err (a run that fails half-way, closed as the run control
// closes it).
//
// After a reviewed change of the output, QV_ACCEPT_GOLDEN=1 rewrites the
// golden files from what the engine now writes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/optfile/corOptfileReader.h"
#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

namespace fs = std::filesystem;
using qvtest::ProcessorHarness;

const fs::path kGolden = fs::path(QV_TEST_DATA_DIR) / "golden";

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::u16string ProgramModel() { return qvtext::Utf8ToUtf16(ReadBytes(kGolden / "mill3axis_program.xml")); }

// The harness runs no script: the script's answers are left out (the
// cycles' retract plane, the first move's rapid form), and the blocks write
// their standard text.
std::string ExampleOptionFile() {
  const std::string text = ReadBytes(fs::path(QV_SOURCE_DIR) / "examples" / "mill3axis.qvopt");
  return std::regex_replace(text, std::regex(R"( advResponse="[^"]*")"), "");
}

// The engine's state as SetOptionFile leaves it: reset, the transformer
// linked (by the harness), an option file (the example unless told) read.
class GoldenRun {
 public:
  explicit GoldenRun(int mode, const std::string& optionFileText = ExampleOptionFile()) : h(mode) {
    corProcessorBase& engine = h.engine;
    qvxml::Document optionFile;
    EXPECT_TRUE(optionFile.LoadBytes(optionFileText));
    EXPECT_EQ(optionFile.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
    corOptfileReader reader({&engine.SharedData,
                             engine.RegisterMap,
                             engine.WordFormatMap,
                             engine.TableMap,
                             engine.BlockMap,
                             &engine,
                             {},
                             &engine.ScriptText,
                             &engine.ScriptLanguage});
    reader.Read(&optionFile);
    EXPECT_TRUE(h.engine.errors.empty());
  }

  // Walks the model; a run that raises fails the test with the engine's message.
  void Walk(std::u16string_view model) {
    try {
      h.Run(model);
    } catch (const utlReportedError&) {
      ADD_FAILURE() << "the run failed: " << h.engine.LastMsgText().ToUtf8();
    }
  }

  ProcessorHarness h;
};

void ExpectGolden(const std::string& written, const char* name) {
  const fs::path golden = kGolden / name;
  if (std::getenv("QV_ACCEPT_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
  EXPECT_EQ(written, ReadBytes(golden)) << "golden file " << golden;
}

TEST(GoldenRun, NormalModeWritesTheNCProgram) {
  GoldenRun run(ProcessorHarness::kNormal);
  run.Walk(ProgramModel());
  EXPECT_TRUE(run.h.engine.errors.empty());
  ExpectGolden(run.h.ReadFile(), "mill3axis.tap");
}

TEST(GoldenRun, DebugModeWritesTheListing) {
  GoldenRun run(ProcessorHarness::kDebug);
  run.Walk(ProgramModel());
  EXPECT_TRUE(run.h.engine.errors.empty());
  ExpectGolden(run.h.ReadFile(), "mill3axis.htm");
}

// A coolant state the option file does not know, in the second toolpath:
// the file keeps what was written, under the banner, with the name the run
// control's close gives it.
TEST(GoldenRun, AFailedRunLeavesTheMarkedFile) {
  GoldenRun run(ProcessorHarness::kNormal);
  std::u16string model = ProgramModel();
  const std::u16string secondToolpath = u"<TP>\n    <TP><![CDATA[HOLES]]></TP>";
  const std::size_t at = model.find(secondToolpath);
  ASSERT_NE(at, std::u16string::npos);
  model.insert(at, u"<CO><CO><![CDATA[FOAM]]></CO></CO>\n  ");
  try {
    run.h.Run(model);
    ADD_FAILURE() << "the run did not fail";
  } catch (const utlReportedError&) {
    EXPECT_EQ(run.h.engine.GetStoredCode() & 0x3FF, 41) << run.h.engine.LastMsgText().ToUtf8();
  }
  run.h.engine.OutputController->CloseWithErrors();
  EXPECT_FALSE(fs::exists(run.h.Path("part.tap")));
  ExpectGolden(run.h.ReadFile("part.err"), "mill3axis_failed.err");
}

// The reset gives millimetres; only a linear unit of the option file
// replaces them (any other word is refused as the file is read). The input's
// units then decide the conversion.
TEST(OptionFileUnits, NoLinearUnitLeavesMillimetres) {
  const struct {
    const char* linear;  // the attribute as written; empty: left out
    int unitsRead;
    int unitsAtStart;
    int conversion;
    double x;  // an input X of 1 inch
  } cases[] = {
      {"linear=\"MM\"", 0, 0, corOutputWriter::kInchToMillimetre, 25.4},
      {"", 0, 0, corOutputWriter::kInchToMillimetre, 25.4},
      {"linear=\"INCH\"", 1, 1, corOutputWriter::kNoConversion, 1},
      {"linear=\"THE SAME\"", 2, 1, corOutputWriter::kNoConversion, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linear);
    std::string text = ExampleOptionFile();
    const std::string units = "linear=\"MM\"";
    const std::size_t at = text.find(units);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, units.size(), c.linear);
    GoldenRun run(ProcessorHarness::kNormal, text);
    corProcessorBase& engine = run.h.engine;
    EXPECT_EQ(static_cast<int>(engine.SharedData.Units), c.unitsRead);
    engine.StartProgram(u"P1", u"INCH", false);
    EXPECT_EQ(static_cast<int>(engine.SharedData.Units), c.unitsAtStart);
    EXPECT_EQ(engine.OutputController->GetUnitConversion(), c.conversion);
    engine.OutputController->SetInputParam(u"X", u"1");
    EXPECT_EQ(engine.RegisterMap->GetRegister(u"X")->GetReal(0), c.x);
  }
}

}  // namespace
