#pragma once
// Test helper: an option file whose script a test replaces keeps none of the
// command answers that named functions of the script it lost, so a run of
// the test's own script meets no "Unknown advanced function", and none of
// the lost script's own commands (codes outside the catalogue), which
// nothing would run any more.
#include <regex>
#include <string>
#include <string_view>

#include "compat/text/unicode.h"
#include "engine/commands/corCommandCatalogue.h"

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

  static const std::regex command(R"re(\n *<qvl:command id="([^"]*)"[^>]*>[\s\S]*?</qvl:command>)re");
  std::string withoutOwn;
  from = kept.cbegin();
  for (std::sregex_iterator it(kept.begin(), kept.end(), command), end; it != end; ++it) {
    const std::string code = (*it)[1].str();
    const bool catalogue = corCommandCatalogue::Find(qvtext::Utf8ToUtf16(code)) != nullptr;
    withoutOwn.append(from, (*it)[0].first);
    if (catalogue || std::regex_search(std::string(script), std::regex("\\b" + code + "\\b")))
      withoutOwn.append((*it)[0].first, (*it)[0].second);
    from = (*it)[0].second;
  }
  withoutOwn.append(from, kept.cend());
  return withoutOwn;
}

}  // namespace qvtest
