// Every definition in testdata/mtd/invalid must be refused with the message
// its first line names: <!-- number: text -->, where a '*' in the text
// stands for any run of characters. A definition that loads goes on, as
// the transformer takes it, to the chain's update and limit check.
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/testing/DefinitionTestSupport.h"

namespace {

struct Expectation {
  // 0 stands for a first line that names no message; the test stops on it.
  int number = 0;
  std::string pattern;
};

Expectation ReadExpectation(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  std::smatch match;
  // regex_match must cover the whole line, so a trailing blank or a missing number gives the
  // default Expectation. A file that cannot be opened ends the same way, with an empty line.
  if (!std::regex_match(first, match, std::regex(R"(<!-- (\d+): (.*) -->)"))) return {};
  return {std::stoi(match[1]), match[2]};
}

bool Matches(const std::string& text, const std::string& pattern) {
  const std::size_t star = pattern.find('*');
  if (star == std::string::npos) return text == pattern;
  const std::string prefix = pattern.substr(0, star);
  if (!text.starts_with(prefix)) return false;
  return Matches(text.substr(prefix.size()), pattern.substr(star + 1)) ||
         (!text.substr(prefix.size()).empty() && Matches(text.substr(prefix.size() + 1), pattern.substr(star)));
}

std::vector<std::filesystem::path> InvalidDefinitions() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(QV_TEST_DATA_DIR "/mtd/invalid"))
    files.push_back(entry.path());
  // A directory is iterated in no specified order; sorting keeps the order of the tests the same
  // from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

class InvalidDefinition : public qvtest::DefinitionTest, public ::testing::WithParamInterface<std::filesystem::path> {};

TEST_P(InvalidDefinition, IsRefusedWithItsMessage) {
  const Expectation expected = ReadExpectation(GetParam());
  ASSERT_NE(expected.number, 0) << "no expected message on the first line";
  const int loaded = LoadFile(GetParam().string());
  // A definition that loads must fail later, in Update or CheckLimits. The exception is swallowed
  // because number and text are checked below in the same way for both routes; if nothing is
  // thrown, the number check decides.
  if (loaded == 0) {
    try {
      chain.Update();
      chain.CheckLimits();
    } catch (const utlReportedError&) {
    }
  } else {
    EXPECT_EQ(loaded, qvcom::E_FAIL);
  }
  EXPECT_EQ(LastErrorNumber(), expected.number);
  EXPECT_TRUE(Matches(LastError(), expected.pattern)) << LastError() << "\ndoes not match\n" << expected.pattern;
}

// The file's stem becomes the test's name, so a definition's file name may hold only letters,
// digits and underscores, and no two may share a stem.
INSTANTIATE_TEST_SUITE_P(Files, InvalidDefinition, ::testing::ValuesIn(InvalidDefinitions()),
                         [](const auto& info) { return info.param.stem().string(); });

TEST(InvalidDefinitionPattern, StarsStandForAnyText) {
  EXPECT_TRUE(Matches("Reason: x line 5.", "Reason: * line 5."));
  EXPECT_TRUE(Matches("Reason: a line 4 b line 5.", "Reason: *line 5."));
  EXPECT_FALSE(Matches("Reason: x line 4.", "Reason: * line 5."));
  EXPECT_TRUE(Matches("abc", "abc"));
  EXPECT_FALSE(Matches("abcd", "abc"));
}

}  // namespace
