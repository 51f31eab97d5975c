#pragma once
// Registers that a block reaches by a fixed id on every command it runs, each
// looked up once per register-map generation instead of by name every time.
// A slot is filled at its first use in a generation through the lookup by id,
// so a missing id gets its register exactly when the lookup by name would
// have created it; the map keeps every register of a generation in place.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/foundation/registers/corRegisterMap.h"

template <std::size_t N>
class corRegisterSlots {
 public:
  explicit constexpr corRegisterSlots(const std::array<const char16_t*, N>& ids) : ids_(ids) {}

  corRegBase& Get(corRegisterMap& map, std::size_t slot) {
    if (&map != map_ || map.Generation() != generation_) {
      regs_.fill(nullptr);
      map_ = &map;
      generation_ = map.Generation();
    }
    corRegBase*& reg = regs_[slot];
    if (!reg) reg = map.GetRegister(utlBstring(ids_[slot])).get();
    return *reg;
  }

 private:
  std::array<const char16_t*, N> ids_;
  std::array<corRegBase*, N> regs_{};
  const corRegisterMap* map_ = nullptr;
  std::uint64_t generation_ = 0;
};
