/*
 * Splits a help reference at its first "::" and joins the parts into one file path.
 */
#include "controls/popups/qvlHelpTarget.h"

#include <filesystem>
#include <system_error>

#include "compat/text/unicode.h"

std::string HelpTargetOf(std::u16string_view file) {
  const std::size_t separator = file.find(u"::");
  const std::filesystem::path base(qvtext::Utf16ToUtf8(file.substr(0, separator)));
  if (separator == std::u16string_view::npos) return base.string();
  std::string topic = qvtext::Utf16ToUtf8(file.substr(separator + 2));
  while (!topic.empty() && (topic.front() == '/' || topic.front() == '\\')) topic.erase(0, 1);
  // With ec a failed lookup counts as no folder instead of throwing, so the topic goes beside
  // base.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::is_directory(base, ec) ? base : base.parent_path();
  return (folder / topic).string();
}
