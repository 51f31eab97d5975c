#pragma once
// The names a Markdown document cites in backticks as code, and which of
// them the source tree lacks. A span is a code name when it is a C++
// identifier with a capital after a small letter, an underscore, `::` or a
// call's `()` (`corBlockBase`, `QV_SANITIZE`, `qvtext::PathToBytes`,
// `Break()`), and a
// path when it names a file or folder of the tree (`engine/processing/`,
// `tools/build.sh`); keys, messages, NC words and commands are neither.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qvdoc {

// The text of every single-backtick span outside fenced code blocks.
std::vector<std::string> BacktickSpans(std::string_view markdown);

// The identifiers a span names, "" when it is no code name: `a::b()` gives
// "a" and "b".
std::vector<std::string> CodeNamesOf(std::string_view span);
// Whether a span reads as a path into the tree under `root`: a slash, no
// blank, wildcard or placeholder, and a first step that is one of the
// tree's top folders or files (not a path of the installation or the build).
bool IsTreePath(std::string_view span, const std::filesystem::path& root);

// Every identifier in the text.
void CollectIdentifiers(std::string_view text, std::set<std::string>& into);
// Every identifier of the tree's source, build and script files.
std::set<std::string> TreeIdentifiers(const std::filesystem::path& root);

// The spans of `markdown` that cite a code name missing from `identifiers`
// or a path missing under `root`, except those in `allowed`.
std::vector<std::string> MissingNames(std::string_view markdown, const std::set<std::string>& identifiers,
                                      const std::filesystem::path& root, const std::set<std::string>& allowed);

}  // namespace qvdoc
