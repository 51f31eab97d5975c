/*
 * Turns the program's arguments into an action, a debug flag and one file text. ParseCommandLine
 * sorts the arguments with IsSwitch, joins those that are no switch, then trims the result, checks
 * that it is text and makes it absolute when it exists.
 */
#include "shell/core/cntCommandLine.h"

#include <cwctype>

#include "compat/text/path_text.h"

namespace {

bool IsSwitch(const std::string& arg, std::string_view word) {
  // The length test comes first, so arg[0] is read only when the argument has at least one
  // character.
  if (arg.size() != word.size() + 1 || (arg[0] != '-' && arg[0] != '/')) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char a = arg[i + 1];
    const char lower = (a >= 'A' && a <= 'Z') ? char(a + 32) : a;
    const char w = (word[i] >= 'A' && word[i] <= 'Z') ? char(word[i] + 32) : word[i];
    if (lower != w) return false;
  }
  return true;
}

std::u16string Trimmed(std::u16string text) {
  auto space = [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
  while (!text.empty() && space(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && space(text[start])) ++start;
  return text.substr(start);
}

}  // namespace

cntCommandLine ParseCommandLine(std::span<const std::string> args, const std::filesystem::path& startFolder) {
  cntCommandLine line;
  bool walking = true;
  std::string joined;
  for (const std::string& arg : args) {
    if (walking && IsSwitch(arg, "regserver")) {
      line.action = cntCommandLine::Action::kRegServer;
      walking = false;
    } else if (walking && IsSwitch(arg, "unregserver")) {
      line.action = cntCommandLine::Action::kUnregServer;
      walking = false;
    } else if (IsSwitch(arg, "debug")) {
      // After the walk has ended the switch is dropped: it neither sets the flag nor joins the
      // path.
      if (walking) line.debug = true;
    } else if (!IsSwitch(arg, "regserver") && !IsSwitch(arg, "unregserver")) {
      // A path split at its blanks is put together again: "My" and "part.ses" give "My part.ses".
      if (!joined.empty()) joined += ' ';
      joined += arg;
    }
  }
  line.fileText = Trimmed(qvtext::PathToUtf16(joined));
  if (!qvtext::IsText(line.fileText)) {
    line.refusedFileText = qvtext::NotTextNameNotice(line.fileText);
    line.fileText.clear();
  }
  if (!line.fileText.empty()) {
    const std::filesystem::path given(qvtext::PathToBytes(line.fileText).value_or(std::string()));
    const std::filesystem::path full = given.is_absolute() ? given : startFolder / given;
    // With an error code exists does not throw; a failed check leaves the text as given.
    std::error_code ec;
    if (std::filesystem::exists(full, ec)) line.fileText = qvtext::PathToUtf16(full.lexically_normal().native());
  }
  return line;
}
