/*
 * A detached thread receives the signals synchronously and turns them into a stop of the active
 * processor. It shares a flag and a pointer with the callers: the signal thread sets the flag
 * before taking the lock, and SetActive stores the pointer before reading the flag, so whichever
 * comes second calls Break.
 */
#include "batch/qvlInterrupt.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "batch/qvlCommandLine.h"
#include "batch/qvlConsoleTexts.h"
#include "batch/qvlHardStop.h"
#include "batch/qvlQuorvelProcessorBase.h"
#include "compat/text/unicode.h"

namespace {

std::atomic<bool> requested{false};
// Held during Break too, so once SetActive(nullptr) returns, no Break is still running on the old
// processor.
std::mutex activeMutex;
qvlQuorvelProcessorBase* active = nullptr;

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

void WaitForSignals(sigset_t signals, qvlInterrupt::Mode mode) {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) continue;
    // EndNow does not return, so the rest serves console runs only.
    if (mode == qvlInterrupt::Mode::kServer) qvlHardStop::EndNow({}, kExitInterrupted);
    // Before the cooperative stop, which may itself wait on the run: no
    // stop may depend on the run's answer.
    if (!requested.exchange(true)) qvlHardStop::Arm({{2, qvtext::Utf16ToUtf8(kInterruptedNoFile)}}, kExitInterrupted);
    std::lock_guard lock(activeMutex);
    if (active) active->Break();
  }
}

}  // namespace

void qvlInterrupt::Install(Mode mode) {
  const sigset_t signals = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Started after the mask is set, so it inherits the blocked signals sigwait needs.
  std::thread(WaitForSignals, InterruptSignals(), mode).detach();
}

bool qvlInterrupt::Requested() { return requested; }

void qvlInterrupt::SetActive(qvlQuorvelProcessorBase* processor) {
  std::lock_guard lock(activeMutex);
  active = processor;
  // The flag is never reset, so a signal between runs stops the next processor too.
  if (active && requested) active->Break();
}
