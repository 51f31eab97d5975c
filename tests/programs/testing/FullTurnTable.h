#pragma once
// Test helper: the table of full turns whose end falls from 0.0001 mm short
// of their start to 0.0001 mm past it, flat and helical, either way round,
// in the XY, XZ and YZ planes and about an oblique axis, on the 3-axis
// example (the part's own planes), in 3+2 work on a tilted workplane and in
// continuous work with the tool on the same tilted axis (the 5-axis
// example). Each row is one small program of one turn.
#include <cstddef>
#include <string>
#include <vector>

namespace qvtest {

struct FullTurnRow {
  std::size_t index = 0;  // in the whole table
  std::string name;       // what the row holds, in words
  std::string machine;    // "mill3axis" or "mill5axis_ac"
  std::string cldata;     // the program as ASCII CLDATA
};

// Every row of the table, in a fixed order.
std::vector<FullTurnRow> FullTurnTable();
// A fixed sample of the table: every end offset on every plane once, the
// shape, the direction and the kind of work turning through their values.
std::vector<FullTurnRow> FullTurnSample();

}  // namespace qvtest
