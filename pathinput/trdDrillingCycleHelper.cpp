/*
 * Looks a CYCLE number up in the command catalogue, for its code or its type name; the result
 * tells whether the catalogue has it.
 */
#include "pathinput/trdDrillingCycleHelper.h"

#include "compat/text/numbers.h"
#include "engine/commands/corCommandCatalogue.h"

bool trdDrillingCycleHelper::CycleCommandCode(std::int32_t number, utlBstring& command) {
  const corCommandInfo* cycle = corCommandCatalogue::FindCycle(number);
  // The cast turns -1 into 4294967295 before it is formatted.
  command = cycle ? utlBstring(cycle->code) : utlBstring(qvtext::FormatIntU16(static_cast<std::uint32_t>(number)));
  return cycle != nullptr;
}

bool trdDrillingCycleHelper::CycleTypeName(std::int32_t number, utlBstring& typeName) {
  const corCommandInfo* cycle = corCommandCatalogue::FindCycle(number);
  if (cycle) typeName.assign(cycle->cycleName);
  return cycle != nullptr;
}
