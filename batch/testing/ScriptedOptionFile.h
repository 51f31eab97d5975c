#pragma once
// Test helper: the 3-axis example option file with a script of the test's
// own in place of the example's; commands answered by functions of the
// example's script that the test's lacks are answered by their blocks. Its
// BR command (the first move after a tool change) answers through the script
// function FirstMove, so a script defining that function runs once the NC
// file has been opened and its first blocks are written.
#include <filesystem>
#include <string>
#include <string_view>

#include "batch/testing/qvlChildProcess.h"
#include "engine/processing/optfile/testing/ScriptAnswers.h"

namespace qvtest {

inline std::string ExampleOptionFileWithScript(std::string_view script) {
  const std::string example = ReadWholeFile(std::filesystem::path(QV_SOURCE_DIR) / "examples" / "mill3axis.qvopt");
  const std::string open = "<qvl:script language=\"JScript\">";
  const std::size_t start = example.find(open);
  const std::size_t end = example.find("</qvl:script>");
  if (start == std::string::npos || end == std::string::npos) return {};
  return WithoutAnswersMissingFrom(
      example.substr(0, start + open.size()) + "\n" + std::string(script) + "\n" + example.substr(end), script);
}

}  // namespace qvtest
