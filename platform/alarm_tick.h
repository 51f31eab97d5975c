#pragma once
// The lock that the tick thread and apAlarm share (internal).
#include <mutex>

namespace sysport_detail {

// Guards the tick's control record and apAlarm's table, count, counter and
// flags. The tick thread holds it while it calls the callback, so a handler
// may book or cancel inside its call, and a cancel on another thread waits
// for a running handler. Made on first use and never destroyed.
std::recursive_mutex& alarm_lock();

}  // namespace sysport_detail
