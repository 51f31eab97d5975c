// Golden cases: each folder under testdata/golden holds an ASCII CLDATA file
// (input.cut), the program model it must give (expected.xml, one command per
// line) and the messages of the run (messages.txt: one per line, warnings by
// their code, then "error <code> <text>" for a run that fails).
//
// After a reviewed change of the output, QV_ACCEPT_GOLDEN=1 rewrites the
// expected files from what the reader now gives.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "compat/file/mapped_file.h"
#include "pathinput/testing/AsciiRun.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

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
  const char* accept = std::getenv("QV_ACCEPT_GOLDEN");
  if (accept && std::string(accept) == "1") {
    WriteAll(folder / "expected.xml", run.listing);
    WriteAll(folder / "messages.txt", messages);
    GTEST_SKIP() << "expected files rewritten";
  }
  EXPECT_EQ(run.listing, ReadAll(folder / "expected.xml"));
  EXPECT_EQ(messages, ReadAll(folder / "messages.txt"));
  // A failed run never ends its program: no model that looks complete.
  EXPECT_EQ(run.completed, run.listing.find("\n<PE/>\n") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AsciiCldata, GoldenCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<fs::path>& info) { return info.param.filename().string(); });

}  // namespace
