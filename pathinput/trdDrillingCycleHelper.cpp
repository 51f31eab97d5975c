#include "pathinput/trdDrillingCycleHelper.h"

#include "compat/text/numbers.h"
#include "pathinput/trdCycleCodes.h"

namespace {

const trdCycleCode* FindCycle(std::int32_t number) {
  for (const trdCycleCode& cycle : kTrdCycleCodes)
    if (cycle.number == number) return &cycle;
  return nullptr;
}

}  // namespace

bool trdDrillingCycleHelper::CycleCommandCode(std::int32_t number, utlBstring& command) {
  const trdCycleCode* cycle = FindCycle(number);
  command = cycle ? utlBstring(cycle->command) : utlBstring(qvtext::FormatIntU16(static_cast<std::uint32_t>(number)));
  return cycle != nullptr;
}

bool trdDrillingCycleHelper::CycleTypeName(std::int32_t number, utlBstring& typeName) {
  const trdCycleCode* cycle = FindCycle(number);
  if (cycle) typeName.assign(cycle->typeName);
  return cycle != nullptr;
}
