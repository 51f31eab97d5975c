#pragma once
// Golden files of block output. A file shows the NC text with "\r", "\n"
// (followed by a line break) and "\\" for carriage return, line feed and
// backslash; a run that raised shows "== error <number>" and the reported
// text. After a reviewed change of the output, QV_ACCEPT_GOLDEN=1 rewrites
// the files from what the blocks now give.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/testing/BlockEngine.h"

namespace qvtest {

// Control characters and backslashes as escapes; a line feed also ends the line.
inline std::string VisibleText(const utlBstring& text) {
  std::string out;
  for (const char c : text.ToUtf8()) {
    if (c == '\\') out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n\n";
    else
      out += c;
  }
  return out;
}

// The text of a run, or the error it raised.
inline std::string GoldenTextOf(BlockEngine& engine, const std::function<utlBstring()>& run) {
  try {
    return VisibleText(run()) + "\n";
  } catch (const utlReportedError&) {
    return "\n== error " + std::to_string(engine.LastErrorNumber()) + "\n" + VisibleText(engine.output.LastMsgText()) +
           "\n";
  }
}

// Compares with the expected file (or rewrites it, see above).
inline void ExpectGoldenFile(const std::filesystem::path& file, const std::string& text) {
  namespace fs = std::filesystem;
  const char* accept = std::getenv("QV_ACCEPT_GOLDEN");
  if (accept && std::string(accept) == "1") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    GTEST_SKIP() << "expected file rewritten";
  }
  ASSERT_TRUE(fs::exists(file)) << file << " is missing; run with QV_ACCEPT_GOLDEN=1 and review it";
  std::ifstream in(file, std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(text, expected.str());
}

}  // namespace qvtest
