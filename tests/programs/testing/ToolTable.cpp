#include "tests/programs/testing/ToolTable.h"

#include <cstdio>

namespace qvtest {

ToolTable::ToolTable(const std::vector<CldataRecord>& records) {
  double nextLength = 0;
  double scale = 1;  // inch input: the table is metric
  for (const CldataRecord& record : records) {
    const std::size_t n = record.words.size();
    if (record.recordClass == 9000 && record.code == 9 && n >= 1) {
      scale = record.Number(1) == 173 ? 25.4 : 1;
    } else if (record.recordClass == 29000 && record.code == 0 && n >= 2 && record.Number(1) == 1) {
      nextLength = record.Number(n).value_or(0) * scale;
    } else if (record.recordClass == 2000 && record.code == 1055 && n >= 1) {
      const int tool = static_cast<int>(record.Number(1).value_or(0));
      if (nextLength > 0) lengths_.emplace(tool, nextLength);
    }
  }
}

double ToolTable::Length(int tool) const {
  if (tool <= 0) return 0;  // no tool in the spindle
  const auto found = lengths_.find(tool);
  return found == lengths_.end() ? kUnnamedToolLength : found->second;
}

std::string ToolTable::Rs274Text() const {
  std::string text;
  for (int tool = 1; tool < 100; ++tool) {
    // Diameter 6 mm: cutter compensation needs a radius the entry moves can take.
    char line[96];
    std::snprintf(line, sizeof line, "T%d P%d D0.2362 Z%.8f\n", tool, tool, Length(tool) / 25.4);
    text += line;
  }
  return text;
}

}  // namespace qvtest
