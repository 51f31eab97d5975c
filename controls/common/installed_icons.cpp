/*
 * Works on path text alone: the part before the marker directory becomes the root, to which the
 * folder and file names are appended; the disk is not consulted.
 */
#include "controls/common/installed_icons.h"

namespace qvctl {

std::optional<std::string> InstallationRootOf(std::string_view modulePath) {
  // A path that starts with the marker gives an empty root, not nothing.
  const std::size_t at = modulePath.rfind("sys/ocx/");
  if (at == std::string_view::npos) return std::nullopt;
  return std::string(modulePath.substr(0, at));
}

std::optional<std::string> InstalledIconPath(std::string_view modulePath, std::string_view folder,
                                             std::string_view file) {
  auto root = InstallationRootOf(modulePath);
  if (!root) return std::nullopt;
  root->append("file/browser/icons/").append(folder).append("/").append(file);
  return root;
}

}  // namespace qvctl
