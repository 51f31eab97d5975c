#pragma once
// Where the transformer finds its installed data: below the installation
// root, which it takes from its own library's path
// (<root>sys/ocx/qvlKinematics.so).
#include <optional>
#include <string>
#include <string_view>

// Below the installation root.
inline constexpr std::string_view mtkSchemaFile = "file/browser/schema/astranemt.xsd";
inline constexpr std::string_view mtkTemplatesFolder = "file/browser/mtd_templates/";

// The text of the module path before its first "sys/ocx/qvlKinematics"
// (case-sensitive), separator included; nothing when the path has none.
std::optional<std::string> mtkInstallationRootOf(std::string_view modulePath);
// The text before the first "sys/ocx/", the root under which mesh files named
// with the templates prefix are found; nothing when the path has none.
std::optional<std::string> mtkMeshRootOf(std::string_view modulePath);

// The path of the library this code is linked into (the transformer's at run
// time); empty when it cannot be found.
std::string mtkThisModulePath();
