/*
 * Builds the running program's version as dotted text and rearranges such a text for the engine's
 * parameter.
 */
#include "batch/qvlProductVersion.h"

#include <array>
#include <string>

#include "compat/module/build_version.h"
#include "compat/text/unicode.h"

std::u16string GetModuleProductVersion() {
  // The build writes the same numbers into the program's version block.
  std::string text;
  for (std::size_t i = 0; i < qvmodule::kBuildVersion.size(); ++i)
    text += (i ? "." : "") + std::to_string(qvmodule::kBuildVersion[i]);
  return qvtext::AsciiToU16(text);
}

std::u16string ProductVersionParameter(std::u16string_view version) {
  std::array<std::u16string_view, 4> parts{};
  std::size_t start = 0;
  for (std::u16string_view& part : parts) {
    // A start beyond the end means the last part is already cut, so the rest stay empty: "4.5"
    // gives "4.5 CB0". Text after a fourth dot is dropped.
    if (start > version.size()) break;
    const std::size_t dot = version.find(u'.', start);
    part = version.substr(start, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - start);
    start = dot == std::u16string_view::npos ? version.size() + 1 : dot + 1;
  }
  std::u16string text(parts[0]);
  text += u'.';
  text += parts[1];
  text += parts[2];
  text += u" CB0";
  text += parts[3];
  return text;
}
