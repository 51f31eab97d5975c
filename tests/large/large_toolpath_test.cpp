// Large toolpaths through the built qvlBatch: 10^5 moves of a 3-axis
// toolpath with arcs and drilling cycles, and of a 5-axis toolpath in each
// of its shapes, on both roads. Each NC file must match the checksum
// recorded in checksums.txt, so that a change made for speed that alters a
// single byte of a long program fails here. The streaming road's peak
// resident memory (the kernel's figure for the child) must stay bounded
// whatever the toolpath waits for.
//
// After a reviewed, deliberate change of the output, QV_ACCEPT_GOLDEN=1
// rewrites checksums.txt from the streaming road's files.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "batch/testing/qvlChildProcess.h"
#include "compat/testing/temp_folder.h"
#include "tests/toolpaths/FiveAxisToolpath.h"
#include "tests/toolpaths/MixedToolpath.h"

namespace {

namespace fs = std::filesystem;

constexpr long kMoves = 100000;
// The streaming road's peak resident memory stays under this for every
// shape: a buffer that grew with the program would hold some 180 MB here.
// The sanitizers' shadow memory and freed-block quarantine add their own.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kStreamingPeakKiB = 640 * 1024;
#else
constexpr long kStreamingPeakKiB = 64 * 1024;
#endif
const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";
const fs::path kChecksums = fs::path(QV_SOURCE_DIR) / "tests/large/checksums.txt";

bool Accepting() {
  const char* accept = std::getenv("QV_ACCEPT_GOLDEN");
  return accept && std::string(accept) == "1";
}

// The NC file's size and its 64-bit FNV-1a hash.
std::string Checksum(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%zu %016" PRIx64, bytes.size(), hash);
  return text;
}

std::map<std::string, std::string> ReadChecksums() {
  std::map<std::string, std::string> sums;
  std::ifstream in(kChecksums);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    if (blank != std::string::npos) sums[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return sums;
}

void WriteChecksum(const std::string& name, const std::string& sum) {
  std::map<std::string, std::string> sums = ReadChecksums();
  sums[name] = sum;
  std::ofstream out(kChecksums);
  out << "# <case> <NC file size> <FNV-1a 64 of the NC file>; tests/large/large_toolpath_test.cpp\n";
  for (const auto& [key, value] : sums) out << key << ' ' << value << '\n';
}

struct LargeCase {
  const char* name;
  const char* optionFile;  // in examples/
  long (*write)(std::FILE* file);
};

long WriteMixed(std::FILE* file) { return MixedToolpath(file, nullptr).Write(kMoves); }
long WriteFiveAxis(std::FILE* file) { return FiveAxisToolpath(file, {true, true}).Write(kMoves); }
long WriteFiveAxisNoWorkplane(std::FILE* file) { return FiveAxisToolpath(file, {true, false}).Write(kMoves); }
long WriteFiveAxisNoToolpath(std::FILE* file) { return FiveAxisToolpath(file, {false, false}).Write(kMoves); }

const LargeCase kCases[] = {
    {"mixed-3axis", "mill3axis.qvopt", WriteMixed},
    {"fiveaxis-workplane", "mill5axis_ac.qvopt", WriteFiveAxis},
    // No workplane change comes: every command waits to the end.
    {"fiveaxis-no-workplane", "mill5axis_ac.qvopt", WriteFiveAxisNoWorkplane},
    // No TOOLPATH directive: the engine's start section waits to the end too.
    {"fiveaxis-no-toolpath", "mill5axis_ac.qvopt", WriteFiveAxisNoToolpath},
};

class LargeToolpathTest : public testing::TestWithParam<LargeCase> {};

TEST_P(LargeToolpathTest, BothRoadsWriteTheRecordedProgram) {
  const LargeCase& c = GetParam();
  const qvtest::TempFolder work;
  const fs::path input = work.Path() / "input.cut";
  std::FILE* file = std::fopen(input.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  c.write(file);
  std::fclose(file);

  const char* roads[] = {"sax", "dom"};
  std::vector<std::unique_ptr<qvtest::BatchChild>> runs;
  for (const char* road : roads) {
    const fs::path folder = work.Path() / road;
    fs::create_directories(folder);
    runs.push_back(std::make_unique<qvtest::BatchChild>(
        folder, std::vector<std::string>{(kExamples / c.optionFile).string(), input.string(), "-t",
                                         (folder / "out.tap").string(), std::string("-performance:") + road}));
  }
  std::vector<std::string> sums;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(roads[i]);
    const qvtest::ChildOutcome outcome = runs[i]->Wait();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.console;
    if (i == 0) {
      EXPECT_LT(outcome.peakKiB, kStreamingPeakKiB) << "peak resident memory in KiB";
    }
    sums.push_back(Checksum(qvtest::ReadWholeFile(work.Path() / roads[i] / "out.tap")));
  }
  if (Accepting()) WriteChecksum(c.name, sums.front());
  const std::map<std::string, std::string> recorded = ReadChecksums();
  ASSERT_TRUE(recorded.count(c.name)) << "no checksum for " << c.name << " in " << kChecksums;
  for (std::size_t i = 0; i < sums.size(); ++i) EXPECT_EQ(sums[i], recorded.at(c.name)) << roads[i];
}

std::string CaseName(const testing::TestParamInfo<LargeCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Toolpaths, LargeToolpathTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
