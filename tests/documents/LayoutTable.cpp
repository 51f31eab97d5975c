/*
 * Compares the table under a document's Layout heading with the folders on disk. LayoutRows reads
 * the table, LayoutFolders lists the folders that need a mention, and UnnamedFolders takes both
 * results and gives the folders no row accounts for. Folder names are compared as text, relative
 * to the root and with forward slashes, so both sides drop or lack a trailing slash.
 */
#include "tests/documents/LayoutTable.h"

#include <algorithm>

#include "tests/documents/DocumentNames.h"

namespace qvdoc {
namespace {

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The cells of a table line, "| a | b |" giving "a" and "b".
std::vector<std::string_view> Cells(std::string_view line) {
  // The cells are views into the line, so they are valid only as long as the text behind it.
  std::vector<std::string_view> cells;
  line = Trim(line);
  if (line.starts_with('|')) line.remove_prefix(1);
  if (line.ends_with('|')) line.remove_suffix(1);
  // Running up to and including the size keeps an empty last cell: "| a | |" gives "a" and "".
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t bar = line.find('|', at);
    if (bar == std::string_view::npos) bar = line.size();
    cells.push_back(Trim(line.substr(at, bar - at)));
    at = bar + 1;
  }
  return cells;
}

bool Within(std::string_view folder, std::string_view ancestor) {
  // The slash test keeps "engine2" out of "engine"; a folder is not within itself.
  return folder.size() > ancestor.size() && folder.starts_with(ancestor) && folder[ancestor.size()] == '/';
}

bool Skipped(const std::string& name) {
  return name.starts_with('.') || name.starts_with("build") || name == "testdata";
}

}  // namespace

std::vector<LayoutRow> LayoutRows(std::string_view markdown) {
  std::vector<LayoutRow> rows;
  const std::size_t heading = markdown.find("\n## Layout\n");
  if (heading == std::string_view::npos) return rows;
  // The search starts past the newline before the heading, so it finds the one that ends the
  // heading line. The pattern contains that newline, so there is always one to find.
  std::size_t at = markdown.find('\n', heading + 1) + 1;
  bool inTable = false;
  while (at < markdown.size()) {
    std::size_t end = markdown.find('\n', at);
    if (end == std::string_view::npos) end = markdown.size();
    const std::string_view line = Trim(markdown.substr(at, end - at));
    at = end + 1;
    if (!line.starts_with('|')) {
      // Text between the heading and the table is passed over; the first line after the table, or
      // another heading, ends the reading.
      if (inTable || line.starts_with('#')) break;
      continue;
    }
    inTable = true;
    const std::vector<std::string_view> cells = Cells(line);
    if (cells.size() < 2) continue;
    const std::vector<std::string> folder = BacktickSpans(cells[0]);
    if (folder.empty()) continue;  // the heading and the rule under it
    LayoutRow row{folder.front(), BacktickSpans(cells[1])};
    while (row.folder.ends_with('/')) row.folder.pop_back();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> LayoutFolders(const std::filesystem::path& root) {
  std::vector<std::string> folders;
  for (auto entry = std::filesystem::recursive_directory_iterator(root); entry != decltype(entry)(); ++entry) {
    if (!entry->is_directory()) continue;
    if (Skipped(entry->path().filename().string())) {
      entry.disable_recursion_pending();
      continue;
    }
    // A top folder always counts, a deeper one only when it has its own CMakeLists.txt.
    if (entry.depth() == 0 || std::filesystem::is_regular_file(entry->path() / "CMakeLists.txt"))
      folders.push_back(entry->path().lexically_relative(root).generic_string());
  }
  // Directory iteration has no fixed order; sorting makes the result the same on each run.
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::vector<std::string> UnnamedFolders(const std::vector<LayoutRow>& rows, const std::vector<std::string>& folders) {
  std::vector<std::string> unnamed;
  for (const std::string& folder : folders) {
    const bool named = std::any_of(rows.begin(), rows.end(), [&](const LayoutRow& row) {
      // A row for a deeper folder also accounts for the folders above it.
      if (row.folder == folder || Within(row.folder, folder)) return true;
      if (!Within(folder, row.folder)) return false;
      // Within has ensured a slash after the row's folder, so the + 1 drops it. For the row
      // "engine" and the folder "engine/processing" this leaves "processing", which a span may
      // give as `processing/` or as the full path.
      const std::string_view below = std::string_view(folder).substr(row.folder.size() + 1);
      return std::any_of(row.spans.begin(), row.spans.end(), [&](std::string_view span) {
        while (span.ends_with('/')) span.remove_suffix(1);
        return span == below || span == folder;
      });
    });
    if (!named) unnamed.push_back(folder);
  }
  return unnamed;
}

}  // namespace qvdoc
