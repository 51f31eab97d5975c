// apWMI::value over a fixed table of classes and properties read from /proc,
// /sys, os-release, uname and sysconf. Names compare ignoring ASCII case.
#include <dirent.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ap_system.h"
#include "platform/sysport_detail.h"

namespace {

using Value = std::optional<std::string>;
using sysport_detail::system_roots;

// Looks a class and then a property up in a fixed table and runs the reader stored there, which
// fetches the value from the system at that moment. The readers share one convention: a missing,
// unreadable or empty source is nullopt, never an empty string. apWMI::value turns the outcome
// into a text or one of three errors: an unknown class, a battery query without a battery, or a
// property that is unknown or has no value. The file readers start from system_roots(), so
// changing those roots redirects them.
const char kQueryFailed[] = "Query failed";
const char kEnumerationEmpty[] = "Enumeration empty";
const char kGetFailed[] = "IWbemClassObject::Get failed";

Value non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// A file's first line without its line end.
Value file_line(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  // The first line alone decides: a file that starts with an empty line has no value, whatever
  // follows.
  if (!file || !std::getline(file, line)) return std::nullopt;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return non_empty(line);
}

Value dmi(const char* name) { return file_line(system_roots().sys + "/class/dmi/id/" + name); }

// "key: value" lines of /proc/meminfo and /proc/cpuinfo (the first processor).
Value keyed(const std::string& path, const std::string& key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // The end of the block also ends the search, so a key absent from the first processor is not
    // looked for in the next one.
    if (line.empty()) break;  // the first processor's block ends here
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The name is cut at the first colon and its padding dropped: "cpu cores\t: 4" gives the name
    // "cpu cores" and the value "4". The comparison with the key is exact, including case.
    std::string name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name != key) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    return non_empty(value);
  }
  return std::nullopt;
}

// The number of a meminfo line ("MemTotal:  16384 kB" gives 16384).
Value kilobytes(const char* key) {
  Value line = keyed(system_roots().proc + "/meminfo", key);
  if (!line) return std::nullopt;
  // keyed has removed the leading blanks, so the first space ends the number. Without a space find
  // gives npos and the whole text is kept.
  return non_empty(line->substr(0, line->find(' ')));
}

Value cpu(const char* key) { return keyed(system_roots().proc + "/cpuinfo", key); }

Value os_release(const std::string& key) {
  for (const std::string& path : {system_roots().etc + "/os-release", system_roots().usr_lib + "/os-release"}) {
    std::ifstream file(path);
    if (!file) continue;
    std::string line;
    while (std::getline(file, line)) {
      // The "=" belongs to the comparison, so that the key VERSION does not match a VERSION_ID
      // line.
      if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
      std::string value = line.substr(key.size() + 1);
      // Quotes go only as a matching pair; the size test keeps a lone quote character from
      // counting as both ends.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return non_empty(value);
    }
    return std::nullopt;  // the first file that exists answers
  }
  return std::nullopt;
}

Value uname_field(bool machine) {
  struct utsname names {};
  if (uname(&names) != 0) return std::nullopt;
  return non_empty(machine ? names.machine : names.release);
}

// Derived from the machine name uname gives. A name not in the list, such as "i686", is answered
// as "32-bit", so another 64-bit architecture needs an entry here.
Value architecture() {
  Value machine = uname_field(true);
  if (!machine) return std::nullopt;
  static const char* const k64[] = {"x86_64",  "aarch64", "ppc64",   "ppc64le",    "s390x",
                                    "riscv64", "mips64",  "sparc64", "loongarch64"};
  for (const char* m : k64)
    if (*machine == m) return "64-bit";
  return "32-bit";
}

Value host_name() {
  const char* name = ap_gethostname();
  return name ? non_empty(name) : std::nullopt;
}

// sysconf answers -1 on failure; that and 0 count as no value.
Value number(long value) { return value > 0 ? Value(std::to_string(value)) : std::nullopt; }

Value physical_memory() {
  long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return std::nullopt;
  // Bytes, unlike the kB figures from meminfo. The factors are widened first because long may have
  // 32 bits: 2097152 pages of 4096 bytes make 8589934592.
  return std::to_string(static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size));
}

Value max_clock() {
  Value khz = file_line(system_roots().sys + "/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  if (!khz) return std::nullopt;
  try {
    // The file holds kHz and the answer is in MHz, rounded down: 3600000 gives 3600. stoll throws
    // on text that is no number, which the handler turns into no value.
    return std::to_string(std::stoll(*khz) / 1000);
  } catch (...) {
    return std::nullopt;
  }
}

// The first battery's folder by name, if any.
std::optional<std::string> first_battery() {
  std::string folder = system_roots().sys + "/class/power_supply";
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    // readdir gives no fixed order, so the names are collected and the smallest taken. They
    // compare as text: BAT10 comes before BAT2.
    while (struct dirent* entry = readdir(dir))
      if (std::string(entry->d_name).rfind("BAT", 0) == 0) names.push_back(entry->d_name);
    closedir(dir);
  }
  if (names.empty()) return std::nullopt;
  return folder + "/" + *std::min_element(names.begin(), names.end());
}

bool same(const std::string& a, const char* b) { return apstrcasecmp(a.c_str(), b) == 0; }

// A property's name and its reader. The reader is a plain function pointer, so a lambda in the
// table cannot capture anything.
struct Property {
  const char* name;
  Value (*read)();
};

struct Class {
  const char* name;
  std::vector<Property> properties;
};

// Built on the first call and then kept. It holds readers and not values, so a repeated query sees
// the current state.
const std::vector<Class>& classes() {
  static const std::vector<Class> table = {
      {"Win32_OperatingSystem",
       {{"Caption", [] { return os_release("PRETTY_NAME"); }},
        {"Version", [] { return uname_field(false); }},
        {"OSArchitecture", architecture},
        {"CSName", host_name},
        {"TotalVisibleMemorySize", [] { return kilobytes("MemTotal"); }},
        {"FreePhysicalMemory", [] { return kilobytes("MemAvailable"); }}}},
      {"Win32_ComputerSystem",
       {{"Name", host_name},
        {"Manufacturer", [] { return dmi("sys_vendor"); }},
        {"Model", [] { return dmi("product_name"); }},
        {"NumberOfLogicalProcessors", [] { return number(sysconf(_SC_NPROCESSORS_ONLN)); }},
        {"TotalPhysicalMemory", physical_memory},
        {"UserName", [] { return non_empty(sysport_detail::account_name()); }}}},
      {"Win32_Processor",
       {{"Name", [] { return cpu("model name"); }},
        {"Manufacturer", [] { return cpu("vendor_id"); }},
        {"NumberOfCores", [] { return cpu("cpu cores"); }},
        {"NumberOfLogicalProcessors", [] { return cpu("siblings"); }},
        {"MaxClockSpeed", max_clock}}},
      {"Win32_BIOS",
       {{"Manufacturer", [] { return dmi("bios_vendor"); }},
        {"SMBIOSBIOSVersion", [] { return dmi("bios_version"); }},
        {"SerialNumber", [] { return dmi("product_serial"); }}}},
      {"Win32_BaseBoard",
       {{"Manufacturer", [] { return dmi("board_vendor"); }},
        {"Product", [] { return dmi("board_name"); }},
        {"SerialNumber", [] { return dmi("board_serial"); }}}},
      {"Win32_ComputerSystemProduct", {{"UUID", [] { return dmi("product_uuid"); }}}},
      {"Win32_Battery",
       {{"EstimatedChargeRemaining",
         [] {
           // Looked up again although value() has just found a battery: one that vanishes in
           // between gives no value here.
           std::optional<std::string> battery = first_battery();
           return battery ? file_line(*battery + "/capacity") : std::nullopt;
         }}}},
  };
  return table;
}

}  // namespace

namespace sysport_detail {

SystemRoots& system_roots() {
  // Never deleted, so the reference stays usable while static objects are destroyed at exit.
  // Callers get the object itself and can change its paths.
  static SystemRoots* the_roots = new SystemRoots;
  return *the_roots;
}

}  // namespace sysport_detail

// error_text is written only on failure; after a success it keeps what the caller had in it.
utString apWMI::value(const utString& class_name, const utString& property, utString& error_text) {
  try {
    std::string wanted_class = class_name.valid() ? class_name.text() : "";
    std::string wanted_property = property.valid() ? property.text() : "";
    for (const Class& c : classes()) {
      if (!same(wanted_class, c.name)) continue;
      // Checked before the property, so without a battery even an unknown property name gives the
      // empty enumeration error.
      if (same(wanted_class, "Win32_Battery") && !first_battery()) {
        error_text = kEnumerationEmpty;
        return utString();
      }
      for (const Property& p : c.properties) {
        if (!same(wanted_property, p.name)) continue;
        if (Value v = p.read()) return utString(v->c_str());
        // The property was found but has no value: leaving the loop leads to the same error as an
        // unknown property.
        break;
      }
      error_text = kGetFailed;
      return utString();
    }
    error_text = kQueryFailed;
  } catch (...) {
    error_text = kGetFailed;
  }
  return utString();
}
