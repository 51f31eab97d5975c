/*
 * Starts an X server as a child process and learns its display number through a pipe. Start forks;
 * the child execs Xvfb with the pipe's write end, and the parent reads the number byte by byte up
 * to a newline, then exports DISPLAY. A failure while waiting goes through Stop, which ends and
 * reaps the child.
 */
#include "compat/testing/gui/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvtest {

bool XvfbServer::Start(const std::filesystem::path& log, std::string* error) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would come, so the child checks for
    // that itself.
    if (::getppid() != parent) ::_exit(127);
    ::close(pipeFds[0]);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    const std::string fd = std::to_string(pipeFds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string number;
  pollfd p{pipeFds[0], POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, 20000);
    if (ready <= 0) {
      *error = "Xvfb did not report a display within 20 s";
      break;
    }
    char c;
    const ssize_t n = ::read(pipeFds[0], &c, 1);
    if (n <= 0) {
      *error = "Xvfb ended without reporting a display (is it installed?)";
      break;
    }
    if (c == '\n') break;
    number += c;
  }
  ::close(pipeFds[0]);
  // The caller must hand in an empty error: text already in it counts as a failure here, even with
  // a number read.
  if (number.empty() || !error->empty()) {
    Stop();
    if (error->empty()) *error = "Xvfb reported no display";
    return false;
  }
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

void XvfbServer::Stop() {
  // With a pid of -1, kill would signal every process it may reach.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace qvtest
