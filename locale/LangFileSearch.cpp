/*
 * Finds files by name for the language-file search and prepares the strings it works with.
 * FileExists is the basic test; ExistingFileName tries the exact name first and scans the folder
 * only when that fails, putting each candidate through the same test. Case is folded for ASCII
 * letters only, in file names as in prefixes.
 */
#include "locale/LangFileSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "compat/module/module_id.h"

namespace {

// Bytes outside A to Z must match exactly, so UTF-8 letters such as Ü and ü count as different.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

constexpr std::string_view kBlanks = " \t\v\f\r\n";

}  // namespace

bool FileExists(const std::string& name) {
  // Non-blocking, so that a pipe of that name cannot hold the search up.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  // Asks the open descriptor, not the name, so the answer is about the very file that was opened.
  // Folders also open for reading and are turned down here.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

std::optional<std::string> ExistingFileName(const std::string& name) {
  if (FileExists(name)) return name;
  const std::filesystem::path path(name);
  const std::string wanted = path.filename().string();
  // A name ending in '/' has no file part to compare.
  if (wanted.empty()) return std::nullopt;
  std::error_code ec;
  // A bare name is looked up in the current folder. With the error code a missing folder gives no
  // match instead of an exception.
  std::filesystem::directory_iterator entries(path.has_parent_path() ? path.parent_path() : ".", ec);
  if (ec) return std::nullopt;
  // The smallest of several matches, so that the choice does not depend on
  // the order in which the folder lists them.
  std::optional<std::string> match;
  for (const auto& entry : entries) {
    const std::string found = entry.path().filename().string();
    // Names compare by bytes, so Twodeu.po wins over twodeu.po. Those that cannot beat the current
    // match are skipped before the file test.
    if (!EqualsIgnoreAsciiCase(found, wanted) || (match && found >= *match)) continue;
    const std::string candidate = (path.parent_path() / found).string();
    if (FileExists(candidate)) match = found;
  }
  if (!match) return std::nullopt;
  return (path.parent_path() / *match).string();
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Past this check a non-blank character exists, so the search for the last one below cannot
  // fail.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string> SplitPrefixes(std::string_view text) {
  std::vector<std::string> prefixes;
  while (true) {
    const std::size_t end = text.find(';');
    std::string prefix(TrimBlanks(text.substr(0, end)));
    for (char& c : prefix)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    prefixes.push_back(std::move(prefix));
    // Tested after the push, so the piece behind the last ';' counts too: "a;;b;" gives four
    // prefixes and an empty text gives one empty prefix.
    if (end == std::string_view::npos) return prefixes;
    text.remove_prefix(end + 1);
  }
}

std::optional<ModuleFolder> GetModuleFolder(std::int32_t moduleId) {
  const auto file = qvmodule::ModulePathOfId(moduleId);
  if (!file) return std::nullopt;
  const std::filesystem::path path(*file);
  // Only the last extension goes: /opt/app/tool.x.bin gives the folder /opt/app/ and the base name
  // tool.x.
  return ModuleFolder{path.parent_path().string() + "/", path.stem().string()};
}
