#pragma once
// The README's layout table against the tree: every folder the build knows
// (a folder with a CMakeLists.txt) and every top-level folder has its row,
// or is named in the row of a folder it lies in.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qvdoc {

struct LayoutRow {
  std::string folder;              // the first cell's name, without a trailing slash
  std::vector<std::string> spans;  // the backtick spans of the description
};

// The rows of the table under the "## Layout" heading; none without it.
std::vector<LayoutRow> LayoutRows(std::string_view markdown);

// The folders the table must name, as paths from `root`, sorted: the
// top-level folders and every folder that holds a CMakeLists.txt; hidden
// folders, build folders and test data left out.
std::vector<std::string> LayoutFolders(const std::filesystem::path& root);

// The folders no row names. A row names its own folder, every folder that
// holds the folder of another row (`engine` by `engine/foundation`), and
// each folder in its own folder that its description cites in backticks,
// by its path from the row's folder (`commands` in `engine/processing`) or
// from the root.
std::vector<std::string> UnnamedFolders(const std::vector<LayoutRow>& rows, const std::vector<std::string>& folders);

}  // namespace qvdoc
