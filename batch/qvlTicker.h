#pragma once
// Shows that a long console run is alive: while the ticking flag is set, a
// thread of its own writes a dot every 500 ms.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "batch/qvlConsole.h"
#include "compat/object/worker.h"

class qvlTicker {
 public:
  qvlTicker(qvlConsole& console, const std::atomic<bool>& ticking) : console_(console), ticking_(ticking) {}
  qvlTicker(const qvlTicker&) = delete;
  qvlTicker& operator=(const qvlTicker&) = delete;
  ~qvlTicker() { Stop(); }

  // Starts the thread unless it runs.
  void Start();
  // Makes the thread look at the ticking flag now rather than after its pause.
  void Wake();
  // Wakes the thread and waits until it has ended; never ends it while it writes.
  void Stop();
  bool Running() const { return worker_.Running(); }

 private:
  void Tick();

  qvlConsole& console_;
  const std::atomic<bool>& ticking_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  qvcom::WorkerThread worker_;
};
