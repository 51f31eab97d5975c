#pragma once
// Elapsed time in seconds: apHighResTime on the monotonic counter (the
// millisecond wall clock without one), the stopwatch apChronometer and apTimer.
#include <iosfwd>

#include "platform/sysport.h"

class SYSPORT_API apHighResTime {
 public:
  apHighResTime();
  // Does nothing once the state is set up.
  static void initialise();
  static double time();
  // second - first, plus the wrap interval when that is negative.
  static double time_diff(double first, double second);
  static double wrap_interval();
  static double time_increment();
  static int have_real_time();
  static void print(std::ostream& stream);

  static int the_have_real_time_flag;
  static int the_initialised_flag;
  static double the_time_increment;
  static double the_wrap_interval;

 protected:
  apHighResTime(const apHighResTime&);
  apHighResTime& operator=(const apHighResTime&);
};

// A stopwatch whose only operation is its constructor.
class SYSPORT_API apChronometer {
 public:
  apChronometer();

 private:
  int running_;
  double started_;
  double stopped_;
  double accumulated_;
};

class SYSPORT_API apTimer {
 public:
  apTimer();
  // Seconds since construction; their whole part split into hours, minutes, seconds.
  double lapsed(int* hours, int* minutes, int* seconds) const;
  // Sleeps until that many seconds have passed (0 or less: returns at once).
  void wait(double seconds) const;

 private:
  double start_;
};
