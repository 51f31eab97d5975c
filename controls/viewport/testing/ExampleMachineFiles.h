#pragma once
// The staged example machine for the preview's tests: its definition as
// installed, and variants of it written for one test.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qvtest {

inline const std::filesystem::path kExampleTemplates =
    std::filesystem::path(QV_STAGE_DIR) / "file/browser/mtd_templates";
inline const std::filesystem::path kExampleMachine = kExampleTemplates / "mill5axis_ac.mtd";

inline std::string ExampleMachineText() {
  std::ifstream in(kExampleMachine);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example machine with the rotary table's orange (235, 140, 40) turned
// into blue (40, 140, 235); empty when the definition has no such colour.
inline std::string RecolouredExampleMachine() {
  std::string mtd = ExampleMachineText();
  const std::string orange = R"(R="235" G="140" B="40")";
  const auto at = mtd.find(orange);
  if (at == std::string::npos) return {};
  return mtd.replace(at, orange.size(), R"(R="40" G="140" B="235")");
}

}  // namespace qvtest
