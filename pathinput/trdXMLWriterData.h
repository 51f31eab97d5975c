#pragma once
// What every program-model writer knows besides its output: the set of
// drilling-cycle commands (a target naming one of them means the last cycle
// command, whatever its code) and the root attributes collected for a run.
#include <array>
#include <map>
#include <set>
#include <string_view>

#include "engine/foundation/util/utlBstring.h"
#include "pathinput/trdCycleCodes.h"

namespace trdCycleTable {

constexpr int kLetters = 26;

// Two upper-case letters as an index; -1 for anything else.
constexpr int PairIndex(std::u16string_view code) {
  if (code.size() != 2) return -1;
  const int a = code[0] - u'A';
  const int b = code[1] - u'A';
  if (a < 0 || a >= kLetters || b < 0 || b >= kLetters) return -1;
  return a * kLetters + b;
}

constexpr std::array<bool, kLetters * kLetters> Make() {
  std::array<bool, kLetters * kLetters> table{};
  for (const trdCycleCode& cycle : kTrdCycleCodes) table[static_cast<std::size_t>(PairIndex(cycle.command))] = true;
  return table;
}

inline constexpr std::array<bool, kLetters * kLetters> kIsCycle = Make();

}  // namespace trdCycleTable

class trdXMLWriterData {
 public:
  trdXMLWriterData();
  virtual ~trdXMLWriterData() = default;

  // One of the 23 drilling-cycle command codes. A table test, no search.
  static bool IsCycleCode(std::u16string_view code) {
    const int index = trdCycleTable::PairIndex(code);
    return index >= 0 && trdCycleTable::kIsCycle[static_cast<std::size_t>(index)];
  }

  std::set<utlBstring> cycleCodes;
  // Root attribute name to value, for the writers that send them later.
  std::map<utlBstring, utlBstring> rootAttributes;
};
