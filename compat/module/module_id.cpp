#include "compat/module/module_id.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "compat/module/module_path.h"

namespace qvmodule {
namespace {

std::string MainProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// Paths of the modules that have an id; id n is at n - 1. Modules are never
// forgotten, so an id stays valid even if its library is unloaded.
struct ModuleIds {
  std::mutex mutex;
  std::vector<std::string> paths;
};

ModuleIds& Ids() {
  static ModuleIds ids;
  return ids;
}

}  // namespace

std::optional<std::int32_t> ModuleIdOf(const void* address) {
  auto path = ModulePathOf(address);
  if (!path) return std::nullopt;
  if (*path == MainProgramPath()) return kMainProgramId;
  ModuleIds& ids = Ids();
  std::lock_guard lock(ids.mutex);
  for (std::size_t i = 0; i < ids.paths.size(); ++i)
    if (ids.paths[i] == *path) return static_cast<std::int32_t>(i + 1);
  ids.paths.push_back(std::move(*path));
  return static_cast<std::int32_t>(ids.paths.size());
}

std::optional<std::string> ModulePathOfId(std::int32_t id) {
  if (id == kMainProgramId) {
    std::string main = MainProgramPath();
    if (main.empty()) return std::nullopt;
    return main;
  }
  ModuleIds& ids = Ids();
  std::lock_guard lock(ids.mutex);
  if (id < 0 || static_cast<std::size_t>(id) > ids.paths.size()) return std::nullopt;
  return ids.paths[static_cast<std::size_t>(id) - 1];
}

}  // namespace qvmodule
