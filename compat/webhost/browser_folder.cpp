#include "compat/webhost/browser_folder.h"

#include <glib.h>
#include <stdlib.h>

#include <cstring>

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
  const std::string file = Resolved(name.c_str());
  return file.size() > canonicalFolder.size() + 1 && file.compare(0, canonicalFolder.size(), canonicalFolder) == 0 &&
         file[canonicalFolder.size()] == '/';
}

}  // namespace qvweb
