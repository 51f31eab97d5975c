/*
 * Matches on how each NAME=value entry begins, so MY_WEBKIT_INSPECTOR_SERVER stays; a debugging
 * run leaves the environment as it is.
 */
#include "compat/webhost/inspector_environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace qvweb {

void ForgetInspectorServers(bool debugging) {
  if (debugging) return;
  constexpr const char kPrefix[] = "WEBKIT_INSPECTOR";
  // Names first: unsetenv changes the list being read.
  std::vector<std::string> names;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    // sizeof counts the closing zero, so 1 comes off: 16 characters are compared.
    if (equals && std::strncmp(*entry, kPrefix, sizeof kPrefix - 1) == 0)
      names.emplace_back(*entry, static_cast<std::size_t>(equals - *entry));
  }
  for (const std::string& name : names) ::unsetenv(name.c_str());
}

}  // namespace qvweb
