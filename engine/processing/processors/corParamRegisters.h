#pragma once
// The registers of a program model's parameter names, as
// corRegisterMap::GetRegister finds (or creates) them, looked up by name
// once per register map and generation.
//
// A small table in front answers the few names of a move without hashing
// them: its slot is chosen by where the name is stored (a document keeps one
// copy of each element name) and every hit is confirmed by the name's text,
// so an address that now holds another name can never give its register.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/foundation/registers/corRegisterMap.h"

class corParamRegisters {
 public:
  corRegBase& Find(corRegisterMap& registers, std::string_view name) {
    // Another map, or a reset of this one, holds new register objects: bind anew.
    if (&registers != map_ || registers.Generation() != generation_) BindAnew(registers);
    const Slot& slot = slots_[SlotOf(name)];
    if (slot.length == name.size() && slot.reg && std::memcmp(slot.name, name.data(), name.size()) == 0)
      return *slot.reg;
    return FindByName(registers, name);
  }
  // Forgets every binding: the next Find binds anew.
  void Clear() { map_ = nullptr; }

 private:
  struct Slot {
    corRegBase* reg = nullptr;
    std::size_t length = 0;
    char name[24];  // longer names always go by the hash table
  };
  static constexpr std::size_t kSlots = 64;
  static std::size_t SlotOf(std::string_view name) { return reinterpret_cast<std::uintptr_t>(name.data()) % kSlots; }

  void BindAnew(corRegisterMap& registers);
  corRegBase& FindByName(corRegisterMap& registers, std::string_view name);

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, corRegBase*, NameHash, std::equal_to<>> byName_;
  std::array<Slot, kSlots> slots_{};
  const corRegisterMap* map_ = nullptr;
  std::uint64_t generation_ = 0;
};
