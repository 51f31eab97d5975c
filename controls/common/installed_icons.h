#pragma once
// Where the controls find the pictures they show: PNG files of our own below
// the installation root, which a control library takes from its own path
// (<root>sys/ocx/<library>.so). No icon theme is consulted, so nothing
// depends on one being installed.
#include <optional>
#include <string>
#include <string_view>

namespace qvctl {

// The text of a module path before its last "sys/ocx/", separator included;
// nothing when the path has none.
std::optional<std::string> InstallationRootOf(std::string_view modulePath);

// <root>file/browser/icons/<folder>/<file> for the library at `modulePath`;
// nothing when the library lies outside an installation tree.
std::optional<std::string> InstalledIconPath(std::string_view modulePath, std::string_view folder,
                                             std::string_view file);

}  // namespace qvctl
