#include "batch/qvlBatchPaths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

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

// `path` (absolute) with its dots resolved as the system resolves them, so
// that the name is what open() of the path opens: "a/./b" is "a/b", a last
// "." a last '/' (both follow a link before them), and ".." the parent of
// the folder the path has reached, a link there followed, never the text's.
std::string ResolveDotsAsTheSystemDoes(std::string_view path) {
  std::string resolved;
  bool folder = false;  // the name asks for a folder
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view name = path.substr(at, end - at);
    at = end + 1;
    folder = end < path.size() || name == "." || name == "..";
    if (name.empty() || name == ".") continue;
    if (name != "..") {
      resolved += '/';
      resolved += name;
      continue;
    }
    char real[PATH_MAX];
    struct stat status {};
    if (!::realpath(resolved.empty() ? "/" : resolved.c_str(), real) || ::stat(real, &status) != 0 ||
        !S_ISDIR(status.st_mode) || ::access(real, X_OK) != 0) {
      // Nothing there, no folder, or no way through: the rest stays as
      // written, and opening it fails as the system says.
      resolved += '/';
      resolved += path.substr(end - name.size());
      return resolved;
    }
    resolved = real;
    resolved.erase(resolved.rfind('/'));  // "/" itself leaves "", the root
  }
  if (resolved.empty() || folder) resolved += '/';
  return resolved;
}

}  // namespace

std::optional<std::u16string> FullPath(std::u16string_view path) {
  if (path.empty()) return std::u16string();
  const std::optional<std::string> bytes = qvtext::PathToBytes(path);
  if (!bytes) return std::nullopt;
  std::string full;
  if (bytes->front() != '/') {
    std::vector<char> folder(PATH_MAX);
    while (!::getcwd(folder.data(), folder.size())) {
      if (errno != ERANGE) return std::u16string(path);
      folder.resize(folder.size() * 2);
    }
    full = folder.data();
  }
  full += '/';
  full += *bytes;
  return qvtext::PathToUtf16(ResolveDotsAsTheSystemDoes(full));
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
