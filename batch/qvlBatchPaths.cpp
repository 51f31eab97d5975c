#include "batch/qvlBatchPaths.h"

#include <filesystem>

#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace {

constexpr std::u16string_view kSeparators = u"/\\";

// Where the file name starts within `path`.
std::size_t FileNameStart(std::u16string_view path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == std::u16string_view::npos ? 0 : separator + 1;
}

// The position of the file name's extension dot within `path`; npos when
// the name has none. A leading dot names a hidden file, not an extension.
std::size_t ExtensionDot(std::u16string_view path) {
  const std::size_t nameStart = FileNameStart(path);
  const std::size_t dot = path.rfind(u'.');
  return dot == std::u16string_view::npos || dot <= nameStart ? std::u16string_view::npos : dot;
}

}  // namespace

std::optional<std::u16string> FullPath(std::u16string_view path) {
  if (path.empty()) return std::u16string();
  const std::optional<std::string> bytes = qvtext::PathToBytes(path);
  if (!bytes) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(*bytes, ec);
  return ec ? std::u16string(path) : qvtext::PathToUtf16(full.lexically_normal().native());
}

std::u16string FileBaseName(std::u16string_view path) {
  std::u16string_view name = path.substr(FileNameStart(path));
  const std::size_t dot = name.find(u'.');
  if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::u16string(name);
}

std::u16string FileExtensionLower(std::u16string_view path) {
  const std::size_t dot = ExtensionDot(path);
  if (dot == std::u16string_view::npos) return {};
  std::u16string extension(path.substr(dot + 1));
  for (char16_t& c : extension) c = qvtext::AsciiToLower(c);
  return extension;
}

std::u16string DefaultOutputPath(std::u16string_view source) {
  if (source.empty()) return u"tap";
  const std::size_t dot = ExtensionDot(source);
  std::u16string output(source.substr(0, dot));
  output += u".tap";
  return output;
}

std::u16string MarkedOutputPath(std::u16string_view output) {
  if (output.empty()) return {};
  // The engine's rule: the last dot after the last separator, a leading one too.
  const std::size_t separator = output.find_last_of(kSeparators);
  const std::size_t dot = output.rfind(u'.');
  const bool hasDot = dot != std::u16string_view::npos && (separator == std::u16string_view::npos || dot > separator);
  std::u16string marked(output.substr(0, hasDot ? dot : output.size()));
  marked += u".err";
  return marked;
}
