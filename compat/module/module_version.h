#pragma once
// The version block that the build puts into every module we make
// (cmake/version_block.c.in), read back from a module's file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qvmodule {

using VersionNumbers = std::array<std::uint16_t, 4>;  // major, minor, build, revision

struct ModuleVersion {
  VersionNumbers fileVersion{};
  std::string fileVersionText;  // as the block holds it: "3, 0, 2, 5"
  VersionNumbers productVersion{};
  std::string productVersionText;
  std::string productName;
};

// Nothing when the file cannot be read or holds no valid block.
std::optional<ModuleVersion> ReadModuleVersion(const std::filesystem::path& file);
// The first valid block within `bytes`.
std::optional<ModuleVersion> FindModuleVersion(std::string_view bytes);

// Reads "3, 0, 2, 5" (four numbers up to 65535, separated by commas and blanks).
std::optional<VersionNumbers> ParseVersionNumbers(std::string_view text);

}  // namespace qvmodule
