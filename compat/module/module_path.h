#pragma once
// Which file some loaded code comes from: a component finds the
// installation from its own path, and registration writes it down.
#include <optional>
#include <string>

namespace qvmodule {

// The absolute path of the shared library or program whose image holds
// `address`; for the main program, /proc/self/exe. Nothing when no loaded
// module holds it.
std::optional<std::string> ModulePathOf(const void* address);

// The path of the module that calls it. Hidden visibility gives every module
// its own copy, so the address taken is always the caller's.
[[gnu::visibility("hidden")]] inline std::optional<std::string> ThisModulePath() {
  return ModulePathOf(reinterpret_cast<const void*>(&ThisModulePath));
}

}  // namespace qvmodule
