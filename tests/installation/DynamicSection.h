#pragma once
// Test helper: what the dynamic section of an ELF file asks of the loader,
// the libraries it needs and the folders it searches, read from the file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

struct DynamicSection {
  std::vector<std::string> needed;   // DT_NEEDED, in order
  std::vector<std::string> runpath;  // DT_RUNPATH split at ':' (an empty entry kept)
  std::vector<std::string> rpath;    // DT_RPATH, the same way
};

// Nothing when `file` is no 64-bit ELF file; an empty section when it has none.
std::optional<DynamicSection> ReadDynamicSection(const std::filesystem::path& file);

}  // namespace qvtest
