#pragma once
// An X server of the test program's own: Xvfb on a free display that it
// reports itself (-displayfd), so test programs run in parallel and never
// touch the developer's display. It ends with the program, also when the
// program dies.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace qvtest {

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts the server (1280 x 1024, 24 bits) and sets DISPLAY, so programs
  // the test starts inherit it. False with the reason in `error`; the
  // server's own output goes to `log`.
  bool Start(const std::filesystem::path& log, std::string* error);
  void Stop();
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace qvtest
