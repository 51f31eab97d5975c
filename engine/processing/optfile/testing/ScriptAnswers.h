#pragma once
// Test helper: an option file whose script a test replaces keeps none of the
// command answers that named functions of the script it lost, so a run of
// the test's own script meets no "Unknown advanced function".
#include <regex>
#include <string>
#include <string_view>

namespace qvtest {

inline std::string WithoutAnswersMissingFrom(const std::string& optionFile, std::string_view script) {
  static const std::regex answer(R"re( advResponse="([A-Za-z_][A-Za-z0-9_]*)")re");
  std::string kept;
  auto from = optionFile.cbegin();
  for (std::sregex_iterator it(optionFile.begin(), optionFile.end(), answer), end; it != end; ++it) {
    const std::string function = "function " + (*it)[1].str() + "(";
    kept.append(from, (*it)[0].first);
    if (script.find(function) != std::string_view::npos) kept.append((*it)[0].first, (*it)[0].second);
    from = (*it)[0].second;
  }
  kept.append(from, optionFile.cend());
  return kept;
}

}  // namespace qvtest
