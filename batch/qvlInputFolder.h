#pragma once
// The input files of a directory run: the regular files of one folder whose
// extension is exactly "cut", "xml" or "cxm" (case counts), in name order,
// each with the NC file it is run to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True for a file name with one of the three extensions.
bool IsInputFileName(std::u16string_view name);

// The input files' names in `folder`, sorted by name; nothing when the
// folder cannot be listed.
std::optional<std::vector<std::u16string>> ListInputFiles(std::u16string_view folder);

// `folder` and `name` joined by one '/'.
std::u16string FileInFolder(std::u16string_view folder, std::u16string_view name);

// The NC file of an input file in `outputFolder`: its name up to the last
// '.', with ".tap".
std::u16string OutputFileInFolder(std::u16string_view outputFolder, std::u16string_view inputName);
