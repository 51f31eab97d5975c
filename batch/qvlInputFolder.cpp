#include "batch/qvlInputFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "compat/text/unicode.h"

namespace {

constexpr std::u16string_view kInputExtensions[] = {u"cut", u"xml", u"cxm"};

}  // namespace

bool IsInputFileName(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return false;
  const std::u16string_view extension = name.substr(dot + 1);
  return std::find(std::begin(kInputExtensions), std::end(kInputExtensions), extension) != std::end(kInputExtensions);
}

std::optional<std::vector<std::u16string>> ListInputFiles(std::u16string_view folder) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(std::filesystem::path(qvtext::Utf16ToUtf8(folder)), ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    if (ec) break;
    std::error_code typeError;
    if (!entries->is_regular_file(typeError)) continue;
    std::string name = entries->path().filename().string();
    if (IsInputFileName(qvtext::Utf8ToUtf16(name))) names.push_back(std::move(name));
  }
  // UTF-8 bytes sort in code-point order.
  std::sort(names.begin(), names.end());
  std::vector<std::u16string> sorted;
  sorted.reserve(names.size());
  for (const std::string& name : names) sorted.push_back(qvtext::Utf8ToUtf16(name));
  return sorted;
}

std::u16string FileInFolder(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'/') path += u'/';
  path += name;
  return path;
}

std::u16string OutputFileInFolder(std::u16string_view outputFolder, std::u16string_view inputName) {
  const std::size_t dot = inputName.rfind(u'.');
  std::u16string path = FileInFolder(outputFolder, inputName.substr(0, dot));
  path += u".tap";
  return path;
}
