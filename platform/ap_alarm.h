#pragma once
// apAlarm: handlers booked for periodic calls, each with its own period in
// whole seconds, called from one tick thread (ap_alarm in sysport.h).
#include <iosfwd>

#include "platform/sysport.h"

enum apAlarmBookingStatus : int {
  apALARM_BOOKING_OK = 0,
  apALARM_BOOKING_NO_ROOM = 1,
  apALARM_BOOKING_BAD_PERIOD = 2,
  apALARM_BOOKING_NULL_HANDLER = 3,
  apALARM_BOOKING_ALREADY_BOOKED = 4
};

enum apAlarmHandlerInfo : int { apALARM_SIGNAL = 0, apALARM_SIGNAL_SUSPENDED = 1 };

typedef void (*apAlarmHandler)(apAlarmHandlerInfo info);

struct apAlarmBooking {
  int period;              // seconds between calls, 1 to 86400
  apAlarmHandler handler;  // null: a free entry
  int next_signal;         // the tick at which the handler is next due
};

class SYSPORT_API apAlarm {
 public:
  static apAlarmBookingStatus book_alarm_call(int period, apAlarmHandler handler);
  // 1 with the handler's period and the seconds to its next call; 0 when it is not booked.
  static int alarm_booking_info(apAlarmHandler handler, int* period, int* seconds);
  static int cancel_alarm_call(apAlarmHandler handler);
  static void suspend_signals(int flag);
  static int signals_suspended();
  static int num_bookings();
  static int max_bookings();
  static void print(std::ostream& stream);

  static apAlarmBooking* the_bookings;
  static int the_num_bookings;
  static int the_signal_counter;
  static int the_alarm_suspended;
  static int the_alarm_on;

 private:
  friend void ap_alarm_handler(void);
  apAlarm();  // instances are prohibited
  ~apAlarm();
  static void alarm(int on);
  static void process_alarm_signal();
  static void make_alarm_calls(apAlarmHandlerInfo info);
  static int booking_entry(apAlarmHandler handler);
  static void check_initialised();
};

SYSPORT_API std::ostream& operator<<(std::ostream& stream, apAlarmBookingStatus status);
SYSPORT_API std::ostream& operator<<(std::ostream& stream, apAlarmHandlerInfo info);
