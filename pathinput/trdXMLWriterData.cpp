#include "pathinput/trdXMLWriterData.h"

#include <array>

#include "pathinput/trdCycleCodes.h"

namespace {

constexpr int kLetters = 26;

// Two upper-case letters as an index; -1 for anything else.
constexpr int PairIndex(std::u16string_view code) {
  if (code.size() != 2) return -1;
  const int a = code[0] - u'A';
  const int b = code[1] - u'A';
  if (a < 0 || a >= kLetters || b < 0 || b >= kLetters) return -1;
  return a * kLetters + b;
}

constexpr std::array<bool, kLetters * kLetters> MakeCycleTable() {
  std::array<bool, kLetters * kLetters> table{};
  for (const trdCycleCode& cycle : kTrdCycleCodes) table[static_cast<std::size_t>(PairIndex(cycle.command))] = true;
  return table;
}

constexpr std::array<bool, kLetters * kLetters> kCycleTable = MakeCycleTable();

}  // namespace

trdXMLWriterData::trdXMLWriterData() {
  for (const trdCycleCode& cycle : kTrdCycleCodes) cycleCodes.insert(utlBstring(cycle.command));
}

bool trdXMLWriterData::IsCycleCode(std::u16string_view code) {
  const int index = PairIndex(code);
  return index >= 0 && kCycleTable[static_cast<std::size_t>(index)];
}
