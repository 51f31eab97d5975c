/*
 * Asks the dynamic linker which loaded image holds an address and returns that file's path, or
 * nothing on failure.
 */
#include "compat/module/module_path.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <system_error>

namespace qvmodule {

std::optional<std::string> ModulePathOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (!address || ::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
    return std::nullopt;
  std::error_code ec;
  // The main program's link map has no name.
  if (!map->l_name || map->l_name[0] == '\0') {
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.string();
  }
  // The linker may have recorded a relative name; normalising is purely textual, so symbolic links
  // stay unresolved.
  auto path = std::filesystem::absolute(map->l_name, ec);
  if (ec) return std::nullopt;
  return path.lexically_normal().string();
}

}  // namespace qvmodule
