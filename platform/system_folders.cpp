// ap_get_system_folder: the shell's special-folder numbers (CSIDL) answered
// from the XDG base and user folders.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/ap_system.h"
#include "platform/sysport_detail.h"

namespace {

// Answers a folder number with a path built from the environment, user-dirs.dirs and the account's
// home. ap_get_system_folder picks the source by the number's low byte (a user_dir line, an XDG
// variable or home(), with a fallback behind it) and trims trailing slashes last. The settings are
// read anew on each call and nothing is kept. The folder is neither created nor checked for
// existence, and failure gives a default utString.
bool absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The size test keeps the root folder: "/home/u//" becomes "/home/u", but "/" stays "/".
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An unset and an empty HOME both lead to the effective user's account entry. The result can still
// be empty, which ap_get_system_folder checks for.
std::string home() {
  const char* value = getenv("HOME");
  if (value && *value) return value;
  return sysport_detail::account_by_uid(geteuid()).home;
}

// An XDG variable's value when it is absolute (the XDG rule ignores relative ones).
std::string xdg_variable(const char* name, const std::string& fallback) {
  const char* value = getenv(name);
  return value && absolute(value) ? std::string(value) : fallback;
}

std::string config_home() { return xdg_variable("XDG_CONFIG_HOME", home() + "/.config"); }
std::string data_home() { return xdg_variable("XDG_DATA_HOME", home() + "/.local/share"); }

// Takes the first absolute entry of the colon-separated list: "conf::/opt/xdg" passes over "conf"
// and the empty entry and gives "/opt/xdg".
std::string first_config_dir() {
  const char* value = getenv("XDG_CONFIG_DIRS");
  std::string list = value ? value : "";
  size_t start = 0;
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    std::string entry = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (absolute(entry)) return entry;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return "/etc/xdg";
}

// A user folder of user-dirs.dirs: XDG_<key>_DIR="$HOME/..." or an absolute
// path, as that file allows; the fallback otherwise.
std::string user_dir(const std::string& key, const std::string& fallback) {
  std::ifstream file(config_home() + "/user-dirs.dirs");
  std::string line, prefix = "XDG_" + key + "_DIR=";
  while (std::getline(file, line)) {
    // On a line of blanks the search gives npos and the whole line is erased, so the prefix test
    // below rejects it.
    line.erase(0, line.find_first_not_of(" \t"));
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // The sixth character must end the name: "$HOME/Music" gives home() + "/Music", while
    // "$HOMER/x" is no reference and, not being absolute either, leaves the search running.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) return home() + value.substr(5);
    if (absolute(value)) return value;
  }
  return fallback;
}

}  // namespace

utString ap_get_system_folder(apCSIDL folder) {
  // Tested before the mask, since -256 & 0xFF is 0 and would name the desktop.
  if (folder < 0) return utString();
  try {
    std::string path;
    switch (folder & 0xFF) {  // flag bits above the low byte do not name a folder
      case 0x00:
      case 0x10: path = user_dir("DESKTOP", home() + "/Desktop"); break;
      case 0x05: path = user_dir("DOCUMENTS", home()); break;
      case 0x0d: path = user_dir("MUSIC", home()); break;
      case 0x0e: path = user_dir("VIDEOS", home()); break;
      case 0x27: path = user_dir("PICTURES", home()); break;
      case 0x15: path = user_dir("TEMPLATES", home()); break;
      case 0x1a: path = config_home(); break;
      case 0x1c: path = data_home(); break;
      case 0x14: path = data_home() + "/fonts"; break;
      case 0x20: path = xdg_variable("XDG_CACHE_HOME", home() + "/.cache"); break;
      case 0x23: path = first_config_dir(); break;
      case 0x28: path = home(); break;
      default: return utString();
    }
    if (path.empty()) return utString();
    return utString(without_trailing_slashes(path).c_str());
  } catch (...) {
    return utString();
  }
}
