// ap_alarm: the tick source, one detached thread that sleeps on the monotonic
// clock and calls its callback unless paused. No signals: they would
// interrupt the host program's system calls.
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/alarm_tick.h"
#include "platform/sysport.h"

namespace {

struct TickControl {
  int interval_ms = 1000;
  bool paused = true;
  ap_alarm_callback callback = nullptr;
  bool started = false;
};

// Never destroyed: a tick during process exit touches no freed memory.
TickControl& control() {
  static TickControl* the_control = new TickControl;
  return *the_control;
}

void tick_loop() {
  for (;;) {
    int interval;
    {
      std::lock_guard<std::recursive_mutex> lock(sysport_detail::alarm_lock());
      interval = control().interval_ms;
    }
    // A change of interval takes effect after the sleep in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    std::lock_guard<std::recursive_mutex> lock(sysport_detail::alarm_lock());
    if (control().paused || !control().callback) continue;
    try {
      control().callback();
    } catch (...) {
      // A handler's exception must not end the process from this thread.
    }
  }
}

}  // namespace

namespace sysport_detail {

std::recursive_mutex& alarm_lock() {
  static std::recursive_mutex* the_lock = new std::recursive_mutex;
  return *the_lock;
}

}  // namespace sysport_detail

extern "C" void ap_alarm(int period, ap_alarm_callback callback) {
  std::lock_guard<std::recursive_mutex> lock(sysport_detail::alarm_lock());
  TickControl& tick = control();
  if (!tick.started) {
    try {
      std::thread(tick_loop).detach();
      tick.started = true;
    } catch (...) {
      return;  // no thread: no tick
    }
  }
  tick.callback = callback;
  if (period > 0) {
    tick.interval_ms = period > 86400 ? 86400 * 1000 : period * 1000;
    tick.paused = false;
  } else {
    tick.paused = true;
  }
}
