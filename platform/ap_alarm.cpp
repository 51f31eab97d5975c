/*
 * Keeps handler bookings in one static table and calls each handler when a shared tick counter
 * reaches its due value. Ticks enter through ap_alarm_handler, which advances the counter and
 * walks the table. Booking and cancelling stop the tick, change the table and ask for the tick
 * again; alarm decides whether it really starts. The lock is recursive, because these methods call
 * each other while holding it and handlers run under it too.
 */
#include "platform/ap_alarm.h"

#include <stdlib.h>

#include <iostream>
#include <mutex>

#include "platform/alarm_tick.h"

namespace {

constexpr int kMaxBookings = 10;
// One day in seconds, 24 * 3600.
constexpr int kMaxPeriod = 86400;

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

apAlarmBooking* apAlarm::the_bookings = nullptr;
int apAlarm::the_num_bookings = 0;
int apAlarm::the_signal_counter = 0;
int apAlarm::the_alarm_suspended = 0;
int apAlarm::the_alarm_on = 0;

// All state of the class is static, so an instance would hold nothing; making one ends the
// process.
apAlarm::apAlarm() {
  std::cout << "apAlarm::apAlarm, instances of apAlarm are prohibited." << std::endl;
  abort();
}

apAlarm::~apAlarm() {
  std::cout << "apAlarm::~apAlarm, instances of apAlarm are prohibited." << std::endl;
  abort();
}

void apAlarm::check_initialised() {
  // Never freed, like the tick thread that reads it.
  if (!the_bookings) the_bookings = new apAlarmBooking[kMaxBookings]{};
}

// Free entries have a null handler, so passing null finds the first free one. Booking refuses
// duplicates, so a real handler has at most one entry. The result is -1 when nothing matches.
int apAlarm::booking_entry(apAlarmHandler handler) {
  check_initialised();
  for (int i = 0; i < kMaxBookings; ++i)
    if (the_bookings[i].handler == handler) return i;
  return -1;
}

apAlarmBookingStatus apAlarm::book_alarm_call(int period, apAlarmHandler handler) {
  if (!handler) return apALARM_BOOKING_NULL_HANDLER;
  // The arguments are checked before the lock is taken, as these checks read no shared state.
  if (period < 1 || period > kMaxPeriod) return apALARM_BOOKING_BAD_PERIOD;
  Lock lock(sysport_detail::alarm_lock());
  if (booking_entry(handler) >= 0) return apALARM_BOOKING_ALREADY_BOOKED;
  if (the_num_bookings >= kMaxBookings) return apALARM_BOOKING_NO_ROOM;
  alarm(0);
  // the_num_bookings matches the number of entries with a handler, so after the room check above a
  // free entry must exist. Not finding one means that the table and the count disagree.
  int free_entry = booking_entry(nullptr);
  if (free_entry < 0) {
    std::cout << "apAlarm::book_alarm_call, expected to find a free booking table entry" << std::endl;
    abort();
  }
  // Due times are counter values, not clock times: with the counter at 41 and a period of 5 the
  // first call comes at 46.
  the_bookings[free_entry] = {period, handler, the_signal_counter + period};
  ++the_num_bookings;
  // Suspension was announced before this handler was booked, so it is told now. The alarm(1) below
  // then leaves the tick off.
  if (the_alarm_suspended) handler(apALARM_SIGNAL_SUSPENDED);
  alarm(1);
  return apALARM_BOOKING_OK;
}

int apAlarm::alarm_booking_info(apAlarmHandler handler, int* period, int* seconds) {
  if (!handler) return 0;
  Lock lock(sysport_detail::alarm_lock());
  int entry = booking_entry(handler);
  if (entry < 0) return 0;
  if (period) *period = the_bookings[entry].period;
  // Due at 46 with the counter at 43 gives 3. Inside the handler's own periodic call it gives 0,
  // as the due time moves on after the call.
  if (seconds) *seconds = the_bookings[entry].next_signal - the_signal_counter;
  return 1;
}

int apAlarm::cancel_alarm_call(apAlarmHandler handler) {
  if (!handler) return 0;
  Lock lock(sysport_detail::alarm_lock());
  int entry = booking_entry(handler);
  if (entry < 0) return 0;
  alarm(0);
  the_bookings[entry] = {0, nullptr, 0};
  --the_num_bookings;
  // Has no effect when the last booking has just gone: the tick stays off until something is
  // booked.
  alarm(1);
  return 1;
}

void apAlarm::suspend_signals(int flag) {
  Lock lock(sysport_detail::alarm_lock());
  if (flag) {
    // The flag is set before the handlers run, so a handler that books or cancels in its call
    // cannot start the tick again.
    the_alarm_suspended = 1;
    alarm(0);
    make_alarm_calls(apALARM_SIGNAL_SUSPENDED);
  } else {
    // The counter stood still during the suspension, so each booking goes on with the seconds it
    // had left. Handlers get no call on resuming.
    the_alarm_suspended = 0;
    alarm(1);
  }
}

int apAlarm::signals_suspended() { return the_alarm_suspended; }
int apAlarm::num_bookings() { return the_num_bookings; }
int apAlarm::max_bookings() { return kMaxBookings; }

// Starts the tick when it is off, signals are not suspended and there is a booking; otherwise a
// request to start does nothing. Callers can therefore ask for it without checking. the_alarm_on
// records what ap_alarm was last told and avoids repeated calls.
void apAlarm::alarm(int on) {
  Lock lock(sysport_detail::alarm_lock());
  if (on) {
    if (!the_alarm_on && !the_alarm_suspended && the_num_bookings > 0) {
      ap_alarm(1, ap_alarm_handler);
      the_alarm_on = 1;
    }
  } else if (the_alarm_on) {
    ap_alarm(0, ap_alarm_handler);
    the_alarm_on = 0;
  }
}

void apAlarm::process_alarm_signal() {
  Lock lock(sysport_detail::alarm_lock());
  alarm(0);
  // Counted up before the calls: a handler booked at 0 with period 1 is due at 1 and is called on
  // the first tick.
  ++the_signal_counter;
  make_alarm_calls(apALARM_SIGNAL);
  alarm(1);
}

void apAlarm::make_alarm_calls(apAlarmHandlerInfo info) {
  Lock lock(sysport_detail::alarm_lock());
  check_initialised();
  for (int i = 0; i < kMaxBookings; ++i) {
    // Each entry is read when its turn comes, so a handler cancelled by an earlier one in this
    // pass is not called.
    apAlarmHandler handler = the_bookings[i].handler;
    if (!handler) continue;
    // A suspension goes to all booked handlers, due or not, and leaves their due times alone.
    if (info == apALARM_SIGNAL_SUSPENDED) {
      // Due times advance by the period from the old due time: a call at 46 with period 5 is
      // followed by one at 51. A booking made during this pass is due later than the current
      // counter, so it waits for a later tick.
      handler(info);
    } else if (the_bookings[i].next_signal == the_signal_counter) {
      handler(info);
      // The handler may have cancelled itself inside its call.
      if (the_bookings[i].handler == handler) the_bookings[i].next_signal += the_bookings[i].period;
    }
  }
}

void apAlarm::print(std::ostream& stream) {
  // Held for the whole output, so that the counter, flags and entries printed belong to the same
  // moment.
  Lock lock(sysport_detail::alarm_lock());
  check_initialised();
  try {
    stream << "apAlarm {" << std::endl;
    stream << "  the_signal_counter:  " << the_signal_counter << std::endl;
    stream << "  the_alarm_suspended: " << the_alarm_suspended << std::endl;
    stream << "  the_alarm_on:        " << the_alarm_on << std::endl;
    stream << "  the_num_bookings:    " << the_num_bookings << std::endl;
    stream << "  the_bookings:        " << static_cast<const void*>(the_bookings) << " {" << std::endl;
    for (int i = 0; i < kMaxBookings; ++i) {
      const apAlarmBooking& b = the_bookings[i];
      stream << "    Booking " << i << " {" << std::endl;
      if (b.handler) {
        stream << "      the_period:      " << b.period << std::endl;
        stream << "      the_handler:     " << reinterpret_cast<const void*>(b.handler) << std::endl;
        stream << "      the_next_signal: " << b.next_signal << std::endl;
      } else {
        stream << "      FREE" << std::endl;
      }
      stream << "    }" << std::endl;
    }
    stream << "  }" << std::endl;
    stream << "}" << std::endl;
  } catch (...) {
  }
}

// A plain function that ap_alarm can take as its callback; as a friend of the class it reaches the
// private process_alarm_signal.
extern "C" void ap_alarm_handler(void) { apAlarm::process_alarm_signal(); }

std::ostream& operator<<(std::ostream& stream, apAlarmBookingStatus status) {
  switch (status) {
    case apALARM_BOOKING_OK: return stream << "apALARM_BOOKING_OK";
    case apALARM_BOOKING_NO_ROOM: return stream << "apALARM_BOOKING_NO_ROOM";
    case apALARM_BOOKING_BAD_PERIOD: return stream << "apALARM_BOOKING_BAD_PERIOD";
    case apALARM_BOOKING_NULL_HANDLER: return stream << "apALARM_BOOKING_NULL_HANDLER";
    case apALARM_BOOKING_ALREADY_BOOKED: return stream << "apALARM_BOOKING_ALREADY_BOOKED";
  }
  // Reached by a value that is none of the enumerators, such as a cast integer.
  return stream << "unknown apAlarmBookingStatus";
}

std::ostream& operator<<(std::ostream& stream, apAlarmHandlerInfo info) {
  switch (info) {
    case apALARM_SIGNAL: return stream << "apALARM_SIGNAL";
    case apALARM_SIGNAL_SUSPENDED: return stream << "apALARM_SIGNAL_SUSPENDED";
  }
  return stream << "unknown apAlarmHandlerInfo";
}
