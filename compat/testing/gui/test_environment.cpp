/*
 * Moves the test process into a throwaway home by rewriting its environment, which programs
 * started later inherit. The constructor makes one folder under the temporary directory, places
 * the home and XDG folders in it, then probes bubblewrap to settle WebKit's sandbox switch. The
 * variables are process-wide, so the object must exist before libraries read them and outlive
 * their use, since the destructor deletes the folder.
 */
#include "compat/testing/gui/test_environment.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qvtest {
namespace fs = std::filesystem;

bool BubblewrapRuns() {
  const int status = std::system("bwrap --ro-bind / / --unshare-all true >/dev/null 2>&1");
  // A missing bwrap makes the shell exit with 127, which counts as no sandbox, as does a death by
  // signal.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

IsolatedEnvironment::IsolatedEnvironment() {
  std::string pattern = (fs::temp_directory_path() / "qv-gui-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("cannot make the test's home folder");
    std::abort();
  }
  root_ = pattern;
  auto folder = [this](const char* name) {
    const fs::path p = root_ / name;
    fs::create_directories(p);
    return p;
  };
  ::setenv("HOME", folder("home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", folder("config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", folder("data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", folder("cache").c_str(), 1);
  const fs::path runtime = folder("runtime");
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // The settings store of the programs; CTest gives each test program its own.
  if (!std::getenv("QUORVEL_CONFIG_HOME")) ::setenv("QUORVEL_CONFIG_HOME", folder("quorvel").c_str(), 1);
  // No accessibility bus, no desktop settings daemon, no session bus.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("GDK_BACKEND", "x11", 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("WAYLAND_DISPLAY");
  sandbox_ = BubblewrapRuns();
  if (!sandbox_) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
}

IsolatedEnvironment::~IsolatedEnvironment() {
  std::error_code ec;
  // The error-code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ec);
}

}  // namespace qvtest
