#pragma once
// File-system helpers of the language-file search: file tests, prefix lists
// and module folders.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True for a regular file that can be opened for reading.
bool FileExists(const std::string& name);

// The name of the existing file `name` stands for: itself when it exists,
// else the one file of its folder whose name matches it without regard to
// ASCII case (translation files are named on systems that ignore case; the
// folders are taken as given). Nothing when there is none.
std::optional<std::string> ExistingFileName(const std::string& name);

// `text` without blanks (space, tab, vertical tab, form feed, CR, LF) at either end.
std::string_view TrimBlanks(std::string_view text);

// The prefixes of a ';'-separated list, trimmed and in lower case (ASCII);
// empty pieces are kept.
std::vector<std::string> SplitPrefixes(std::string_view text);

struct ModuleFolder {
  std::string folder;    // with a trailing '/'
  std::string baseName;  // the file name without its extension
};
// The folder and base name of a module's file; nothing when it is unknown.
std::optional<ModuleFolder> GetModuleFolder(std::int32_t moduleId);
