/*
 * Both roots are cut from the library's path by TextBefore, which tells a marker at the very start
 * (an empty root) from a missing one (nothing). For /opt/q/sys/ocx/libqvlKinematics.so the mesh
 * root is /opt/q/, but there is no installation root.
 */
#include "kinematics/mtkInstallation.h"

#include "compat/module/module_path.h"

namespace {

std::optional<std::string> TextBefore(std::string_view path, std::string_view marker) {
  const std::size_t at = path.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(path.substr(0, at));
}

}  // namespace

std::optional<std::string> mtkInstallationRootOf(std::string_view modulePath) {
  return TextBefore(modulePath, "sys/ocx/qvlKinematics");
}

std::optional<std::string> mtkMeshRootOf(std::string_view modulePath) { return TextBefore(modulePath, "sys/ocx/"); }

std::string mtkThisModulePath() { return qvmodule::ThisModulePath().value_or(std::string()); }
