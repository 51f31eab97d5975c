#pragma once
// Modules named by a number. Interfaces that take a module as a 32-bit value
// (where another platform would pass a module handle) take a module id: 0 is
// the main program; every other loaded module gets a small id the first time
// one is asked for, and keeps it for the life of the process.
#include <cstdint>
#include <optional>
#include <string>

namespace qvmodule {

inline constexpr std::int32_t kMainProgramId = 0;

// The id of the module whose image holds `address`; nothing when no loaded
// module holds it.
std::optional<std::int32_t> ModuleIdOf(const void* address);

// The id of the module that calls it (hidden, so every module has its own copy).
[[gnu::visibility("hidden")]] inline std::int32_t ThisModuleId() {
  return ModuleIdOf(reinterpret_cast<const void*>(&ThisModuleId)).value_or(kMainProgramId);
}

// The absolute path of a module id; nothing for an id never handed out.
std::optional<std::string> ModulePathOfId(std::int32_t id);

}  // namespace qvmodule
