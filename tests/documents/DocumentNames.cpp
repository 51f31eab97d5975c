/*
 * Finds names in a Markdown text that the source tree does not have. MissingNames takes each
 * backtick span, skips the allowed ones, and tests the rest first as a path on disk and otherwise
 * as identifiers in a given set, which TreeIdentifiers can build by scanning the tree. A span that
 * is neither a path nor a code name yields no names to look up and so counts as found.
 */
#include "tests/documents/DocumentNames.h"

#include <fstream>
#include <sstream>

namespace qvdoc {
namespace {

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A lone word reads as code when no prose or NC word is written that way.
bool LooksLikeCode(std::string_view word) {
  if (word.find('_') != std::string_view::npos) return true;
  // Starts at 1 because each letter is compared with the one before: "corBlockBase" matches at
  // "rB", while "Process" and "EU" do not match.
  for (std::size_t i = 1; i < word.size(); ++i)
    if (IsLower(word[i - 1]) && IsUpper(word[i])) return true;
  return false;
}

bool IsSourceFile(const std::filesystem::path& path) {
  static const std::set<std::string> kExtensions = {".cpp", ".h", ".c", ".f90", ".cmake", ".in", ".sh", ".js"};
  const std::string name = path.filename().string();
  // These two are matched by full name, as ".txt" is not in the list and "run" has no extension.
  return kExtensions.contains(path.extension().string()) || name == "CMakeLists.txt" || name == "run";
}

std::string ReadAll(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty text, and so adds no identifiers.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<std::string> BacktickSpans(std::string_view markdown) {
  std::vector<std::string> spans;
  bool fenced = false;
  std::size_t lineStart = 0;
  while (lineStart < markdown.size()) {
    std::size_t lineEnd = markdown.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = markdown.size();
    const std::string_view line = markdown.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // A line with three backticks switches the state wherever they stand in it, and is itself not
    // searched for spans.
    if (line.find("```") != std::string_view::npos) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    for (std::size_t open = line.find('`'); open != std::string_view::npos;) {
      const std::size_t close = line.find('`', open + 1);
      // Spans do not cross lines: a backtick without a partner ends the search of its line only.
      if (close == std::string_view::npos) break;
      spans.emplace_back(line.substr(open + 1, close - open - 1));
      // Goes on after the closing backtick, so in "`a` b `c`" the text between the two spans is
      // not taken for a span.
      open = line.find('`', close + 1);
    }
  }
  return spans;
}

std::vector<std::string> CodeNamesOf(std::string_view span) {
  const bool called = span.ends_with("()");
  if (called) span.remove_suffix(2);
  std::vector<std::string> parts;
  bool qualified = false;
  std::size_t at = 0;
  while (true) {
    // Also turns down an empty span and one that ends in "::", since both leave no character to
    // start a name.
    if (at >= span.size() || !IsIdentifierStart(span[at])) return {};
    std::size_t end = at;
    while (end < span.size() && IsIdentifierChar(span[end])) ++end;
    parts.emplace_back(span.substr(at, end - at));
    if (end == span.size()) break;
    // Anything but "::" after a name makes the whole span no code name, so "a.b" gives nothing,
    // not "a".
    if (span.substr(end, 2) != "::") return {};
    qualified = true;
    at = end + 2;
  }
  // A qualified or called name needs no further sign of being code; a lone word must look like it.
  if (!qualified && !called && !LooksLikeCode(parts.front())) return {};
  return parts;
}

bool IsTreePath(std::string_view span, const std::filesystem::path& root) {
  const std::size_t slash = span.find('/');
  if (slash == std::string_view::npos || slash == 0 || span.find_first_of(" *<>$%,~") != std::string_view::npos)
    return false;
  if (span.starts_with("build")) return false;  // a build's output, wherever the build is
  // Only the first step has to exist. A span with a real top folder and a wrong rest still counts
  // as a path, which lets MissingNames report it.
  return std::filesystem::exists(root / std::string(span.substr(0, slash)));
}

// Scans the raw text, so words in comments and strings are collected as well.
void CollectIdentifiers(std::string_view text, std::set<std::string>& into) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (!IsIdentifierStart(text[at])) {
      // Digits that lead a token belong to it (0x80, 1e6), not to a name.
      while (at < text.size() && IsIdentifierChar(text[at])) ++at;
      // Steps over the character that stopped the loop above. For punctuation that loop does not
      // move at all, so without this step the scan would never end.
      if (at < text.size()) ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && IsIdentifierChar(text[end])) ++end;
    into.emplace(text.substr(at, end - at));
    at = end;
  }
}

std::set<std::string> TreeIdentifiers(const std::filesystem::path& root) {
  std::set<std::string> identifiers;
  for (auto entry = std::filesystem::recursive_directory_iterator(root); entry != decltype(entry)(); ++entry) {
    const std::string name = entry->path().filename().string();
    if (entry->is_directory() && (name == ".git" || name.starts_with("build"))) {
      // Has to come before the iterator moves on, or the walk would enter the folder.
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file() && IsSourceFile(entry->path()))
      CollectIdentifiers(ReadAll(entry->path()), identifiers);
  }
  return identifiers;
}

std::vector<std::string> MissingNames(std::string_view markdown, const std::set<std::string>& identifiers,
                                      const std::filesystem::path& root, const std::set<std::string>& allowed) {
  std::vector<std::string> missing;
  for (const std::string& span : BacktickSpans(markdown)) {
    // Compares the whole span as written, with any "()" or "::" in it.
    if (allowed.contains(span)) continue;
    bool found = true;
    if (IsTreePath(span, root)) {
      found = std::filesystem::exists(root / span);
    } else {
      // Each part is looked up by itself: `a::b` passes when both "a" and "b" occur somewhere,
      // related or not.
      for (const std::string& name : CodeNamesOf(span)) found = found && identifiers.contains(name);
    }
    if (!found) missing.push_back(span);
  }
  return missing;
}

}  // namespace qvdoc
