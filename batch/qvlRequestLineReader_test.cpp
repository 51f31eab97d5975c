// The server's request lines: read one by one, a line beyond the bound
// skipped to its end without being kept, the lines after it read as usual,
// also where a line crosses the reader's own chunks.
#include "batch/qvlRequestLineReader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// What the reader makes of `input`: each line, "<too long>" for a skipped one.
std::vector<std::string> Lines(const std::string& input, std::size_t bound) {
  std::istringstream in(input);
  std::vector<std::string> lines;
  std::string line;
  for (qvlLineRead read; (read = ReadRequestLine(in, line, bound)) != qvlLineRead::kEnd;)
    lines.push_back(read == qvlLineRead::kTooLong ? "<too long>" : line);
  return lines;
}

TEST(RequestLineReader, LinesUpToTheBoundAreReadAndLongerOnesSkipped) {
  using L = std::vector<std::string>;
  const std::string chunk(64 * 1024, 'c');  // the reader's own chunk
  struct Case {
    std::string input;
    std::size_t bound;
    L lines;
  } cases[] = {
      {"", 8, {}},
      {"get Async\n", 16, {"get Async"}},
      {"get Async", 16, {"get Async"}},  // the last line without its line end
      {"\n\na\n", 8, {"", "", "a"}},
      {"12345678\n123456789\nok\n", 8, {"12345678", "<too long>", "ok"}},
      {"123456789", 8, {"<too long>"}},
      {chunk + "\nok\n", chunk.size(), {chunk, "ok"}},
      {chunk.substr(1) + "\nok\n", chunk.size(), {chunk.substr(1), "ok"}},
      {chunk + "d\nok\n", chunk.size(), {"<too long>", "ok"}},
      {chunk + chunk + chunk + "\nok", 3 * chunk.size(), {chunk + chunk + chunk, "ok"}},
      {chunk + chunk + chunk + "\nok", 2 * chunk.size(), {"<too long>", "ok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 24) + " bound " + std::to_string(c.bound));
    EXPECT_EQ(Lines(c.input, c.bound), c.lines);
  }
}

TEST(RequestLineReader, ASkippedLineIsNotKept) {
  std::istringstream in(std::string(3 << 20, 'x') + "\nget Async\n");
  std::string line;
  EXPECT_EQ(ReadRequestLine(in, line), qvlLineRead::kTooLong);
  EXPECT_LE(line.capacity(), kRequestLineBound + 64 * 1024);
  EXPECT_EQ(ReadRequestLine(in, line), qvlLineRead::kLine);
  EXPECT_EQ(line, "get Async");
  EXPECT_EQ(ReadRequestLine(in, line), qvlLineRead::kEnd);
}

}  // namespace
