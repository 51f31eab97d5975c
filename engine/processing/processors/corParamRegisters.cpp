/*
 * The slow path from a parameter name to its register: a miss in the slot table goes through the
 * hash to the register map, then refills the slot.
 */
#include "engine/processing/processors/corParamRegisters.h"

#include "compat/text/unicode.h"

void corParamRegisters::BindAnew(corRegisterMap& registers) {
  byName_.clear();
  // Slots hold bare pointers, so none may outlive the registers of the earlier map or generation.
  slots_.fill(Slot{});
  map_ = &registers;
  generation_ = registers.Generation();
}

corRegBase& corParamRegisters::FindByName(corRegisterMap& registers, std::string_view name) {
  corRegBase* reg = nullptr;
  if (const auto found = byName_.find(name); found != byName_.end()) {
    reg = found->second;
  } else {
    reg = registers.GetRegister(utlBstring(qvtext::Utf8ToUtf16(name))).get();
    byName_.emplace(std::string(name), reg);
  }
  Slot& slot = slots_[SlotOf(name)];
  if (name.size() <= sizeof slot.name) {
    std::memcpy(slot.name, name.data(), name.size());
    slot.length = name.size();
    slot.reg = reg;
  }
  return *reg;
}
