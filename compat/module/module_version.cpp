#include "compat/module/module_version.h"

#include <charconv>

#include "compat/file/mapped_file.h"

namespace qvmodule {
namespace {

// The marker and its NUL; the entries follow.
constexpr std::string_view kMarker{"QUORVEL-VERSION-BLOCK\0", 22};
// A real block is far smaller; a longer run is not one.
constexpr std::size_t kMaxBlockSize = 4096;

bool IsPrintable(std::string_view text, bool lineFeeds) {
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && !(lineFeeds && c == '\n')) || c == 0x7F) return false;
  return true;
}

// Reads the entries after a marker; nothing when they do not form a block.
std::optional<ModuleVersion> ReadBlock(std::string_view entries) {
  entries = entries.substr(0, kMaxBlockSize);
  ModuleVersion version;
  bool hasFileVersion = false;
  for (;;) {
    const std::size_t end = entries.find('\0');
    if (end == entries.npos) return std::nullopt;
    const std::string_view entry = entries.substr(0, end);
    entries.remove_prefix(end + 1);
    if (entry.empty()) break;
    const std::size_t equals = entry.find('=');
    if (equals == entry.npos) return std::nullopt;
    const std::string_view name = entry.substr(0, equals), value = entry.substr(equals + 1);
    // Names are one word of text; a value may hold line feeds (two-line notices).
    if (!IsPrintable(name, false) || !IsPrintable(value, true)) return std::nullopt;
    version.values.emplace_back(name, value);
    if (name == "FileVersion") {
      auto numbers = ParseVersionNumbers(value);
      if (!numbers) return std::nullopt;
      version.fileVersion = *numbers;
      version.fileVersionText = value;
      hasFileVersion = true;
    } else if (name == "ProductVersion") {
      auto numbers = ParseVersionNumbers(value);
      if (!numbers) return std::nullopt;
      version.productVersion = *numbers;
      version.productVersionText = value;
    } else if (name == "ProductName") {
      version.productName = value;
    }
  }
  if (!hasFileVersion) return std::nullopt;
  return version;
}

}  // namespace

std::string ModuleVersion::Value(std::string_view name) const {
  // The last entry of a name holds, as for the versions.
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (it->first == name) return it->second;
  return {};
}

std::optional<VersionNumbers> ParseVersionNumbers(std::string_view text) {
  VersionNumbers numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), numbers[i]);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (i + 1 < numbers.size()) {
      if (text.empty() || text.front() != ',') return std::nullopt;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return std::nullopt;
  return numbers;
}

std::optional<ModuleVersion> FindModuleVersion(std::string_view bytes) {
  // The reading code holds the marker too (as its own constant); a candidate
  // that is not followed by a valid block is passed over.
  for (std::size_t at = bytes.find(kMarker); at != bytes.npos; at = bytes.find(kMarker, at + 1)) {
    if (auto version = ReadBlock(bytes.substr(at + kMarker.size()))) return version;
  }
  return std::nullopt;
}

std::optional<ModuleVersion> ReadModuleVersion(const std::filesystem::path& file) {
  const qvfile::MappedFile mapped(file);
  if (!mapped.IsMapped()) return std::nullopt;
  return FindModuleVersion(mapped.Bytes());
}

}  // namespace qvmodule
