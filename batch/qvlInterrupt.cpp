#include "batch/qvlInterrupt.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "batch/qvlQuorvelProcessorBase.h"

namespace {

std::atomic<bool> requested{false};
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

void WaitForSignals(sigset_t signals) {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) continue;
    requested = true;
    std::lock_guard lock(activeMutex);
    if (active) active->Break();
  }
}

}  // namespace

void qvlInterrupt::Install() {
  const sigset_t signals = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(WaitForSignals, signals).detach();
}

bool qvlInterrupt::Requested() { return requested; }

void qvlInterrupt::SetActive(qvlQuorvelProcessorBase* processor) {
  std::lock_guard lock(activeMutex);
  active = processor;
  if (active && requested) active->Break();
}
