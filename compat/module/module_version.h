#pragma once
// The version block that the build puts into every module we make
// (cmake/version_block.c.in), read back from a module's file. Besides the
// versions and the product name a module may carry further string values
// (a program's company name, legal notice ...); a value may span lines.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvmodule {

using VersionNumbers = std::array<std::uint16_t, 4>;  // major, minor, build, revision

struct ModuleVersion {
  VersionNumbers fileVersion{};
  std::string fileVersionText;  // as the block holds it: "3, 0, 2, 5"
  VersionNumbers productVersion{};
  std::string productVersionText;
  std::string productName;
  // Every entry of the block, in its order (the three above too).
  std::vector<std::pair<std::string, std::string>> values;

  // The value of the entry named `name`; empty when the block has none.
  std::string Value(std::string_view name) const;
};

// Nothing when the file cannot be read or holds no valid block.
std::optional<ModuleVersion> ReadModuleVersion(const std::filesystem::path& file);
// The first valid block within `bytes`.
std::optional<ModuleVersion> FindModuleVersion(std::string_view bytes);

// Reads "3, 0, 2, 5" (four numbers up to 65535, separated by commas and blanks).
std::optional<VersionNumbers> ParseVersionNumbers(std::string_view text);

}  // namespace qvmodule
