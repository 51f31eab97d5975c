#pragma once
// What keeps a test out of the user's files and the user's desktop: before
// the first GTK or GIO call it sets NO_AT_BRIDGE=1, GSETTINGS_BACKEND=memory
// and a temporary HOME with XDG config, data, cache and a 0700 runtime
// folder. Where bubblewrap cannot start (some containers), it sets WebKit's
// switch to run its web process without the sandbox: the tests' own
// setting, never the program's. Serves tests without a display too.
#include <filesystem>

namespace qvtest {

class IsolatedEnvironment {
 public:
  IsolatedEnvironment();
  ~IsolatedEnvironment();
  IsolatedEnvironment(const IsolatedEnvironment&) = delete;
  IsolatedEnvironment& operator=(const IsolatedEnvironment&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // True when WebKit's sandbox stays on (bubblewrap runs here).
  bool SandboxAvailable() const { return sandbox_; }

 private:
  std::filesystem::path root_;
  bool sandbox_ = false;
};

// Whether `bwrap --ro-bind / / --unshare-all true` succeeds.
bool BubblewrapRuns();

}  // namespace qvtest
