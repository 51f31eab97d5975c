#include "compat/webhost/browser_folder.h"

#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace qvweb {
namespace {

std::string Resolved(const char* path) {
  char* resolved = ::realpath(path, nullptr);
  std::string out = resolved ? resolved : "";
  ::free(resolved);
  return out;
}

// The file name a file: URI stands for; empty when it stands for none.
std::string FileNameOfUri(const char* uri) {
  gchar* scheme = nullptr;
  gchar* host = nullptr;
  gchar* path = nullptr;
  std::string name;
  // Split with the escapes kept: the path is decoded below, where an escaped
  // separator or NUL refuses it instead of passing as a name.
  if (g_uri_split(uri, G_URI_FLAGS_ENCODED, &scheme, nullptr, &host, nullptr, &path, nullptr, nullptr, nullptr) &&
      scheme && g_ascii_strcasecmp(scheme, "file") == 0 && (!host || !*host || !std::strcmp(host, "localhost")) &&
      path && path[0] == '/') {
    if (gchar* decoded = g_uri_unescape_string(path, "/")) {
      name = decoded;
      g_free(decoded);
    }
  }
  g_free(scheme);
  g_free(host);
  g_free(path);
  return name;
}

}  // namespace

std::string CanonicalFolder(const std::string& folder) { return folder.empty() ? "" : Resolved(folder.c_str()); }

bool FileUriInFolder(const char* uri, const std::string& canonicalFolder) {
  if (!uri || canonicalFolder.empty()) return false;
  const std::string name = FileNameOfUri(uri);
  if (name.empty()) return false;
  // The path the page was read from, its dots resolved on the text, must
  // lie below the folder, and no element of it below the folder may be a
  // link: one switched while the page loads would lead the check elsewhere
  // than the browser went, whether or not WebKit's sandbox runs.
  const std::filesystem::path folder(canonicalFolder);
  const std::filesystem::path relative = std::filesystem::path(name).lexically_normal().lexically_relative(folder);
  if (relative.empty() || relative == "." || *relative.begin() == "..") return false;
  std::filesystem::path walked = folder;
  struct stat status {};
  for (const std::filesystem::path& element : relative) {
    walked /= element;
    if (::lstat(walked.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return false;
  }
  return S_ISREG(status.st_mode);
}

}  // namespace qvweb
