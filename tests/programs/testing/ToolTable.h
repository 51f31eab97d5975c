#pragma once
// Test helper: the tools of a CLDATA toolpath with the lengths the CAM gave
// them, as the tool table of the control that runs the NC program. The NC
// program's X, Y and Z are the tool tip; the control reaches it only when
// each tool's length offset (G43 H) holds that tool's real length, so the
// table gives every tool a length, and the reader checks where its tip goes.
#include <map>
#include <string>
#include <vector>

#include "tests/programs/testing/CldataRecords.h"

namespace qvtest {

// The length of a tool whose CLDATA names none (or 0): a real tool has one,
// and a length of 0 would hide a missing length offset.
constexpr double kUnnamedToolLength = 100.0;

class ToolTable {
 public:
  ToolTable() = default;
  // Each LOADTL's tool with the length of the tool record (29000/0, type 1)
  // before it.
  explicit ToolTable(const std::vector<CldataRecord>& records);

  double Length(int tool) const;
  // The table as rs274 reads it (-t): inches, a diameter of 6 mm.
  std::string Rs274Text() const;

 private:
  std::map<int, double> lengths_;
};

}  // namespace qvtest
