// Golden cases: each folder under testdata/golden holds an ASCII CLDATA file
// (input.cut), the program model it must give (expected.xml, one command per
// line), the messages of the run (messages.txt: one per line, warnings by
// their code, then "error <code> <text>" for a run that fails) and the calls
// the engine receives when the file is streamed into it (stream.trace).
//
// After a reviewed change of the output, QV_ACCEPT_GOLDEN=1 rewrites the
// expected files from what the reader now gives.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "compat/file/mapped_file.h"
#include "pathinput/testing/AsciiRun.h"
#include "pathinput/testing/RecordingEngine.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::vector<fs::path> Cases() {
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / "golden"))
    if (entry.is_directory()) cases.push_back(entry.path());
  std::sort(cases.begin(), cases.end());
  return cases;
}

class GoldenCase : public testing::TestWithParam<fs::path> {};

TEST_P(GoldenCase, GivesTheExpectedModelAndMessages) {
  const fs::path folder = GetParam();
  trdtest::AsciiRunner runner;
  // Read in place from the mapped file, as the translator does.
  const qvfile::MappedFile input(folder / "input.cut");
  ASSERT_TRUE(input.IsMapped());
  const trdtest::AsciiRun run = runner.Read(input.Bytes());
  const std::string messages = Joined(run.messages);
  const auto engine = qvcom::MakeObject<trdtest::RecordingEngine>();
  const trdtest::AsciiRun streamed = runner.Stream(input.Bytes(), engine.Get());
  const char* accept = std::getenv("QV_ACCEPT_GOLDEN");
  if (accept && std::string(accept) == "1") {
    WriteAll(folder / "expected.xml", run.listing);
    WriteAll(folder / "messages.txt", messages);
    WriteAll(folder / "stream.trace", engine->trace);
    GTEST_SKIP() << "expected files rewritten";
  }
  EXPECT_EQ(engine->trace, ReadAll(folder / "stream.trace"));
  EXPECT_EQ(Joined(streamed.messages), messages);
  // A failed run never ends the engine's run: the translator aborts it.
  EXPECT_EQ(streamed.completed, engine->trace.find("EndProcessing") != std::string::npos);
  EXPECT_EQ(run.listing, ReadAll(folder / "expected.xml"));
  EXPECT_EQ(messages, ReadAll(folder / "messages.txt"));
  // A failed run never ends its program: no model that looks complete.
  EXPECT_EQ(run.completed, run.listing.find("\n<PE") != std::string::npos);
}

// Drops the commands that come without parameters and may differ between the
// two roads: a data command without parameters is not sent from the buffer.
std::string WithoutEmptyData(std::string calls) {
  for (const char* empty : {"BeginCommand DT\nEndCommand DT\n"})
    for (std::size_t at; (at = calls.find(empty)) != std::string::npos;) calls.erase(at, std::strlen(empty));
  return calls;
}

// The streaming road sends what the document road builds, command for command,
// but for what the fed form does differently (above, and parameters written
// outside buffering with a target, which go to the command open in the
// engine). A failed run has sent the start of what the document holds.
TEST_P(GoldenCase, StreamsWhatTheDocumentHolds) {
  trdtest::AsciiRunner runner;
  const qvfile::MappedFile input(GetParam() / "input.cut");
  ASSERT_TRUE(input.IsMapped());
  const trdtest::AsciiRun run = runner.Read(input.Bytes());
  const auto engine = qvcom::MakeObject<trdtest::RecordingEngine>();
  runner.Stream(input.Bytes(), engine.Get());
  const std::string streamed = WithoutEmptyData(engine->CommandCalls());
  const std::string documented = WithoutEmptyData(trdtest::FedCalls(run.document));
  if (run.completed) EXPECT_EQ(streamed, documented);
  else
    EXPECT_EQ(documented.rfind(streamed, 0), 0u) << streamed;
}

INSTANTIATE_TEST_SUITE_P(AsciiCldata, GoldenCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<fs::path>& info) { return info.param.filename().string(); });

}  // namespace
