/*
 * Checks apWMI::value against a made-up system tree and against the running machine, and
 * ap_get_system_folder against tables of environment variables. For the first part a fixture
 * writes small files below a temporary folder and points the shared sysport_detail::system_roots()
 * there, so answers read from files are known in advance. Answers about the kernel, memory pages,
 * host and account are compared with the same sources asked directly by the test. The fixture must
 * put the shared roots back, since later tests in the process query the real ones. The folder
 * tests need no fixture and set the variables themselves.
 */
#include "platform/ap_system.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "platform/sysport_detail.h"

namespace fs = std::filesystem;

namespace {

// The parent folders come first, because an ofstream does not create them and would fail without a
// word. The stream is a temporary, so the file is closed, and its text written out, when the
// statement ends and before a query reads it.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A fixture tree in place of /proc, /sys and /etc; the roots put back after.
class WmiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before the assignment below, because system_roots() refers to the one shared object
    // and its former content would otherwise be lost to TearDown.
    saved_ = sysport_detail::system_roots();
    root_ = temp_.Path();
    // The roots are assigned by position: proc, sys, etc, then usr/lib as the fallback for
    // os-release. Changing the order would send queries to the wrong folder.
    sysport_detail::system_roots() = {(root_ / "proc").string(), (root_ / "sys").string(), (root_ / "etc").string(),
                                      (root_ / "usr/lib").string()};
    Write(root_ / "etc/os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    // MemFree and MemAvailable differ on purpose of the check: FreePhysicalMemory is expected to
    // be 8192000, the available figure, and 100 would show that the wrong row was read.
    Write(root_ / "proc/meminfo",
          "MemTotal:       16384000 kB\nMemFree:          100 kB\nMemAvailable:    8192000 kB\n");
    // The second processor has another vendor and model, so a reader that lets later blocks
    // overwrite the first one fails. Siblings (8) and cores (4) differ too, which keeps
    // NumberOfLogicalProcessors and NumberOfCores apart.
    Write(root_ / "proc/cpuinfo",
          "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
          "siblings\t: 8\ncpu cores\t: 4\n\nprocessor\t: 1\nvendor_id\t: Other\nmodel name\t: Second\n");
    const fs::path dmi = root_ / "sys/class/dmi/id";
    Write(dmi / "sys_vendor", "QEMU\n");
    Write(dmi / "product_name", "Standard PC (Q35)\n");
    Write(dmi / "bios_vendor", "SeaBIOS\n");
    Write(dmi / "bios_version", "1.16.2\n");
    Write(dmi / "product_serial", "SER-123\n");
    Write(dmi / "board_vendor", "BoardCo\n");
    Write(dmi / "board_name", "B-1\n");
    // The file exists but holds just a line feed. Failures relies on this: once the line feed is
    // stripped nothing is left, and that has to count as no value.
    Write(dmi / "board_serial", "\n");  // empty
    Write(dmi / "product_uuid", "4c4c4544-0000-1000-8000-000000000000\n");
    // cpufreq files are in kHz while MaxClockSpeed is expected in MHz: 3400000 / 1000 = 3400.
    Write(root_ / "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000\n");
    // Written before BAT0 and with a different charge, so an answer of 55 would show that the
    // batteries were not taken in order of name.
    Write(root_ / "sys/class/power_supply/BAT1/capacity", "55\n");
    Write(root_ / "sys/class/power_supply/BAT0/capacity", "87\n");
    // AC sorts before BAT0 but has no capacity file, so the search for a battery has to pass over
    // it.
    Write(root_ / "sys/class/power_supply/AC/online", "1\n");
  }
  // googletest also calls this after a failed assertion in the test body, so the live test still
  // gets the real roots back.
  void TearDown() override { sysport_detail::system_roots() = saved_; }

  // Reduces a query to one comparable text. The error text starts as "unchanged", which lets a
  // caller tell whether value() wrote to it, and an invalid result becomes "<invalid>" so that it
  // cannot be confused with an empty one.
  static std::string Query(const char* class_name, const char* property, std::string* error = nullptr) {
    utString error_text("unchanged");
    utString value = apWMI::value(class_name, property, error_text);
    if (error) *error = error_text.text();
    return value.valid() ? value.text() : "<invalid>";
  }

  qvtest::TempFolder temp_;
  fs::path root_;
  sysport_detail::SystemRoots saved_;
};

// Each row must give its value and leave the error text alone. The row in lower case checks that
// class and property names match whatever their case.
TEST_F(WmiTest, EveryRowOverTheFixture) {
  struct utsname names {};
  // An assertion rather than an expectation, because the rows for Version and OSArchitecture are
  // built from these names.
  ASSERT_EQ(uname(&names), 0);
  // TotalPhysicalMemory is in bytes, unlike the kB figures from meminfo. Both factors are widened
  // before they are multiplied, so a 32-bit long cannot overflow: 4194304 pages of 4096 bytes are
  // 17179869184.
  std::string pages = std::to_string(static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) *
                                     static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)));
  struct Case {
    const char* class_name;
    const char* property;
    // An owning string, because some expectations are temporaries made at run time and a plain
    // pointer to them would dangle.
    std::string want;
  } cases[] = {
      {"Win32_OperatingSystem", "Caption", "Debian GNU/Linux 12 (bookworm)"},
      {"Win32_OperatingSystem", "Version", names.release},
      {"win32_operatingsystem", "osarchitecture", std::string(names.machine) == "x86_64" ? "64-bit" : "32-bit"},
      {"Win32_OperatingSystem", "CSName", ap_gethostname()},
      {"Win32_OperatingSystem", "TotalVisibleMemorySize", "16384000"},
      {"Win32_OperatingSystem", "FreePhysicalMemory", "8192000"},
      {"Win32_ComputerSystem", "Name", ap_gethostname()},
      {"Win32_ComputerSystem", "Manufacturer", "QEMU"},
      {"Win32_ComputerSystem", "Model", "Standard PC (Q35)"},
      {"Win32_ComputerSystem", "NumberOfLogicalProcessors", std::to_string(sysconf(_SC_NPROCESSORS_ONLN))},
      {"Win32_ComputerSystem", "TotalPhysicalMemory", pages},
      {"Win32_ComputerSystem", "UserName", sysport_detail::account_name()},
      {"Win32_Processor", "Name", "Intel(R) Xeon(R) CPU @ 2.20GHz"},
      {"Win32_Processor", "Manufacturer", "GenuineIntel"},
      {"Win32_Processor", "NumberOfCores", "4"},
      {"Win32_Processor", "NumberOfLogicalProcessors", "8"},
      {"Win32_Processor", "MaxClockSpeed", "3400"},
      {"Win32_BIOS", "Manufacturer", "SeaBIOS"},
      {"Win32_BIOS", "SMBIOSBIOSVersion", "1.16.2"},
      {"Win32_BIOS", "SerialNumber", "SER-123"},
      {"Win32_BaseBoard", "Manufacturer", "BoardCo"},
      {"Win32_BaseBoard", "Product", "B-1"},
      {"Win32_ComputerSystemProduct", "UUID", "4c4c4544-0000-1000-8000-000000000000"},
      {"Win32_Battery", "EstimatedChargeRemaining", "87"},  // BAT0 comes first by name
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Query(c.class_name, c.property, &error), c.want) << c.class_name << "." << c.property;
    EXPECT_EQ(error, "unchanged");
  }
}

// Tells the three failures apart: an unknown class fails the query, a known class without the
// property or its value fails the Get, and a class with no instance gives an empty enumeration.
TEST_F(WmiTest, Failures) {
  // SetUp wrote this file. Removing it gives the missing-file case, next to the empty
  // board_serial.
  fs::remove(root_ / "sys/class/dmi/id/product_serial");
  struct Case {
    const char* class_name;
    const char* property;
    const char* error;
  } cases[] = {
      {"Win32_Nothing", "Name", "Query failed"},
      {"", "", "Query failed"},
      {"Win32_BIOS", "NoSuchProperty", "IWbemClassObject::Get failed"},
      {"Win32_BIOS", "SerialNumber", "IWbemClassObject::Get failed"},       // missing
      {"Win32_BaseBoard", "SerialNumber", "IWbemClassObject::Get failed"},  // empty
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Query(c.class_name, c.property, &error), "<invalid>") << c.class_name << "." << c.property;
    EXPECT_EQ(error, c.error);
  }
  // With no power supply at all there is no battery instance, which must be reported differently
  // from an instance that lacks a value.
  fs::remove_all(root_ / "sys/class/power_supply");
  std::string error;
  EXPECT_EQ(Query("Win32_Battery", "EstimatedChargeRemaining", &error), "<invalid>");
  EXPECT_EQ(error, "Enumeration empty");
  // /etc/os-release missing: /usr/lib/os-release answers.
  fs::remove(root_ / "etc/os-release");
  // Single quotes here, double quotes in the fixture's file: both kinds have to be stripped from
  // the value.
  Write(root_ / "usr/lib/os-release", "PRETTY_NAME='Other OS'\n");
  EXPECT_EQ(Query("Win32_OperatingSystem", "Caption"), "Other OS");
}

// Runs on the real roots, where the values depend on the machine, so just the form of the answer
// is checked. A container without DMI files or a battery still passes.
TEST(WmiLive, EveryRowGivesAValueOrNotAvailable) {
  const char* rows[][2] = {
      {"Win32_OperatingSystem", "Caption"},
      {"Win32_OperatingSystem", "Version"},
      {"Win32_OperatingSystem", "OSArchitecture"},
      {"Win32_OperatingSystem", "CSName"},
      {"Win32_OperatingSystem", "TotalVisibleMemorySize"},
      {"Win32_OperatingSystem", "FreePhysicalMemory"},
      {"Win32_ComputerSystem", "Name"},
      {"Win32_ComputerSystem", "Manufacturer"},
      {"Win32_ComputerSystem", "Model"},
      {"Win32_ComputerSystem", "NumberOfLogicalProcessors"},
      {"Win32_ComputerSystem", "TotalPhysicalMemory"},
      {"Win32_ComputerSystem", "UserName"},
      {"Win32_Processor", "Name"},
      {"Win32_Processor", "Manufacturer"},
      {"Win32_Processor", "NumberOfCores"},
      {"Win32_Processor", "NumberOfLogicalProcessors"},
      {"Win32_Processor", "MaxClockSpeed"},
      {"Win32_BIOS", "Manufacturer"},
      {"Win32_BIOS", "SMBIOSBIOSVersion"},
      {"Win32_BIOS", "SerialNumber"},
      {"Win32_BaseBoard", "Manufacturer"},
      {"Win32_BaseBoard", "Product"},
      {"Win32_BaseBoard", "SerialNumber"},
      {"Win32_ComputerSystemProduct", "UUID"},
      {"Win32_Battery", "EstimatedChargeRemaining"},
  };
  for (auto& row : rows) {
    utString error("unchanged");
    utString value = apWMI::value(row[0], row[1], error);
    if (value.valid()) {
      // An empty source has to come out as not available, so a valid but empty text is a failure.
      EXPECT_GT(value.length(), 0) << row[0] << "." << row[1];
      EXPECT_STREQ(error.text(), "unchanged");
    } else {
      // "Query failed" is not accepted, since it would mean that one of these classes is unknown.
      EXPECT_TRUE(std::string(error.text()) == "IWbemClassObject::Get failed" ||
                  std::string(error.text()) == "Enumeration empty")
          << row[0] << "." << row[1] << ": " << error.text();
    }
  }
}

// ---- system folders ----

struct Vars {
  // A null pointer in one of these fields stands for a variable that is not set.
  const char* home;
  const char* config;
  const char* data;
  const char* cache;
  const char* config_dirs;
};

// Walks the ids through three settings: all variables given, variables unset or relative, and a
// HOME with a trailing slash. The answers must come without a trailing slash in each of them.
TEST(SystemFolders, XdgFolders) {
  qvtest::TempFolder temp;
  std::string home = (temp.Path() / "home").string();
  std::string config = (temp.Path() / "cfg").string();
  std::string home_slash = home + "/";
  // Four forms of entry: below $HOME, absolute with a trailing slash, relative, and $HOME itself.
  // They should give home/Schreibtisch, /data/docs, the home folder because the relative entry is
  // ignored, and the home folder.
  Write(fs::path(config) / "user-dirs.dirs",
        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_DOCUMENTS_DIR=\"/data/docs/\"\nXDG_MUSIC_DIR=\"relative/music\"\nXDG_PICTURES_DIR=\"$HOME\"\n");
  struct Case {
    Vars vars;
    int id;
    std::string want;
  } cases[] = {
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x00, home + "/Schreibtisch"},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x10, home + "/Schreibtisch"},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x05, "/data/docs"},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x0d, home},  // relative: ignored
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x0e, home},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x27, home},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x15, home},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x1a, config},
      {{home.c_str(), config.c_str(), "/d/", "/c", "/x:/y"}, 0x1c, "/d"},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x14, "/d/fonts"},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x20, "/c"},
      {{home.c_str(), config.c_str(), "/d", "/c", "rel:/y"}, 0x23, "/y"},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x28, home},
      {{home.c_str(), config.c_str(), "/d", "/c", "/x:/y"}, 0x8028, home},  // flag bits ignored
      // Unset and relative variables: the defaults below HOME.
      {{home.c_str(), nullptr, nullptr, nullptr, nullptr}, 0x1a, home + "/.config"},
      {{home.c_str(), "cfg", "data", "cache", "etc"}, 0x1c, home + "/.local/share"},
      {{home.c_str(), "cfg", "data", "cache", "etc"}, 0x20, home + "/.cache"},
      {{home.c_str(), nullptr, nullptr, nullptr, nullptr}, 0x23, "/etc/xdg"},
      {{home.c_str(), nullptr, nullptr, nullptr, nullptr}, 0x00, home + "/Desktop"},  // no user-dirs.dirs
      {{home_slash.c_str(), nullptr, nullptr, nullptr, nullptr}, 0x28, home},
  };
  for (const Case& c : cases) {
    // All five variables are set in each round, so neither the machine's own values nor those of
    // the case before can reach the lookup.
    qvtest::EnvironmentGuard env;
    env.Set("HOME", c.vars.home);
    env.Set("XDG_CONFIG_HOME", c.vars.config);
    env.Set("XDG_DATA_HOME", c.vars.data);
    env.Set("XDG_CACHE_HOME", c.vars.cache);
    env.Set("XDG_CONFIG_DIRS", c.vars.config_dirs);
    utString path = ap_get_system_folder(c.id);
    // Stops here on an invalid string, before its text is read below.
    ASSERT_TRUE(path.valid()) << c.id;
    EXPECT_EQ(std::string(path.text()), c.want) << std::hex << c.id;
  }
}

TEST(SystemFolders, UnknownIdsAndNoHome) {
  // Negative ids, the Windows folders with no counterpart here, and numbers that name no folder
  // all have to give the invalid string.
  for (int id : {-1, -100, 0x24 /* Windows */, 0x25 /* System */, 0x26 /* Program Files */, 0x0b, 0xff})
    EXPECT_FALSE(ap_get_system_folder(id).valid()) << id;
  qvtest::EnvironmentGuard env;
  env.Set("HOME", nullptr);
  utString home = ap_get_system_folder(0x28);  // the account's home
  ASSERT_TRUE(home.valid());
  // The path depends on the account that runs the test, so the check is limited to its being
  // absolute.
  EXPECT_EQ(home.text()[0], '/');
}

}  // namespace
