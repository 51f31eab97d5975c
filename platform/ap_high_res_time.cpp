/*
 * Reads the monotonic clock for measuring and the wall clock for the time of day, and sleeps for a
 * given span. apHighResTime keeps its state in statics: initialise settles once whether the
 * monotonic clock can be used, or else the wall clock through timedp, and sets the increment and
 * wrap interval to fit. timedp reads through the replaceable pointer sysport_detail::wall_clock,
 * and so does apTimer when it measures; apTimer::wait and apwait both end in sleep_for, which does
 * not depend on that pointer.
 */
#include "platform/ap_high_res_time.h"

#include <errno.h>
#include <math.h>
#include <time.h>

#include <cstdint>
#include <ostream>

#include "platform/sysport_detail.h"

namespace {

constexpr double kNanosecond = 1e-9;
constexpr double kTwoTo63 = 9223372036854775808.0;

double read_wall_clock() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // The integer division cuts to whole milliseconds: 1999999 nanoseconds count as 0.001 seconds.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec / 1000000) / 1000.0;
}

// Sleeps on the monotonic clock until the deadline, on through signals.
void sleep_for(double seconds) {
  // Written as a negation so that NaN, which fails every comparison, returns here along with zero
  // and negative spans.
  if (!(seconds > 0)) return;
  // Far beyond any process's life, and finite: infinity less its floor is no number.
  if (seconds > 1e15) seconds = 1e15;
  struct timespec deadline {};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const double whole = floor(seconds);
  // The sum can pass one second, which the next two lines carry over: 0.75 seconds on top of
  // 600000000 nanoseconds makes 1350000000, so tv_sec gains one and 350000000 stays.
  long long nanoseconds = deadline.tv_nsec + static_cast<long long>((seconds - floor(seconds)) * 1e9);
  deadline.tv_sec += static_cast<time_t>(whole) + nanoseconds / 1000000000;
  deadline.tv_nsec = nanoseconds % 1000000000;
  // The deadline is absolute, so a call repeated after a signal still aims at the same end, and
  // interruptions do not add up.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

apHighResTime the_instance;  // sets the state up at load

}  // namespace

namespace sysport_detail {
int (*clock_resolution)(clockid_t, struct timespec*) = clock_getres;
double (*wall_clock)() = read_wall_clock;
}  // namespace sysport_detail

// These are constant initialisers, applied before any constructor runs, so what the_instance sets
// up at load is not overwritten by them afterwards.
int apHighResTime::the_have_real_time_flag = 0;
int apHighResTime::the_initialised_flag = 0;
double apHighResTime::the_time_increment = 0.0;
double apHighResTime::the_wrap_interval = 0.0;

apHighResTime::apHighResTime() {
  if (!the_initialised_flag) initialise();
}

// The whole state is static, so a copy has nothing to carry over.
apHighResTime::apHighResTime(const apHighResTime&) {}
apHighResTime& apHighResTime::operator=(const apHighResTime&) { return *this; }

void apHighResTime::initialise() {
  if (the_initialised_flag) return;
  struct timespec resolution {};
  // Only the success of the call matters; the resolution it reports is not used.
  if (sysport_detail::clock_resolution(CLOCK_MONOTONIC, &resolution) == 0) {
    the_have_real_time_flag = 1;
    the_time_increment = kNanosecond;  // clock_gettime counts nanoseconds
    // A signed 64-bit count of nanoseconds runs to 2^63, or about 9.22e9 seconds.
    the_wrap_interval = kTwoTo63 * kNanosecond;
  } else {
    the_have_real_time_flag = 0;
    the_time_increment = 0.001;
    // The largest 32-bit count of milliseconds, 2147483.647 seconds or about 24.8 days.
    the_wrap_interval = 2147483647 * 0.001;
  }
  the_initialised_flag = 1;
}

double apHighResTime::time() {
  if (!the_have_real_time_flag) {
    double seconds = 0;
    timedp(&seconds);
    return seconds;
  }
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Joined as integers first, so rounding comes in only when the whole count is turned into a
  // double.
  std::int64_t ticks = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return static_cast<double>(ticks) * the_time_increment;
}

double apHighResTime::time_diff(double first, double second) {
  // A second reading below the first is taken as one wrap in between. With the fallback interval,
  // 2147483 followed by 1 gives -2147482 + 2147483.647, or 1.647 seconds.
  double difference = second - first;
  return difference < 0 ? difference + the_wrap_interval : difference;
}

double apHighResTime::wrap_interval() { return the_wrap_interval; }
double apHighResTime::time_increment() { return the_time_increment; }
int apHighResTime::have_real_time() { return the_have_real_time_flag; }

void apHighResTime::print(std::ostream& stream) {
  // If the stream is set to throw, the text breaks off but the exception stays inside.
  try {
    stream << "apHighResTime {" << std::endl;
    stream << "the_have_real_time_flag is " << the_have_real_time_flag << std::endl;
    stream << "the_initialised_flag is " << the_initialised_flag << std::endl;
    if (the_initialised_flag) {
      stream << "the_wrap_interval is " << the_wrap_interval << std::endl;
      stream << "the_time_increment is " << the_time_increment << std::endl;
      stream << "time() returned " << time() << std::endl;
    }
    stream << "}" << std::endl;
  } catch (...) {
  }
}

apChronometer::apChronometer() : running_(0), started_(0.0), stopped_(0.0), accumulated_(0.0) {
  // A chronometer that is itself a static object may be built before the_instance, so it sets up
  // the clock state on its own.
  apHighResTime::initialise();
}

apTimer::apTimer() { timedp(&start_); }

double apTimer::lapsed(int* hours, int* minutes, int* seconds) const {
  double now = 0;
  timedp(&now);
  double elapsed = now - start_;
  double whole = floor(elapsed);
  // If the wall clock was set back, elapsed is negative: the parts then read 0, while the returned
  // value keeps its sign. The upper bound keeps the cast within range. For 3725.9 seconds the
  // parts are 1, 2 and 5.
  long long total = whole >= 0 && whole < 9.2e18 ? static_cast<long long>(whole) : 0;
  long long h = total / 3600;
  // Hours are the one part without a natural limit, so they stop at INT_MAX.
  if (hours) *hours = h > INT_MAX ? INT_MAX : static_cast<int>(h);
  if (minutes) *minutes = static_cast<int>(total / 60 % 60);
  if (seconds) *seconds = static_cast<int>(total % 60);
  return elapsed;
}

// Sleeps on the monotonic clock: spinning would keep a core busy, and on the
// wall clock a clock step could stretch the wait without end.
void apTimer::wait(double seconds) const { sleep_for(seconds); }

extern "C" {

void timedp(double* seconds) {
  if (seconds) *seconds = sysport_detail::wall_clock();
}
void timedp_(double* seconds) { timedp(seconds); }

void apwait(const int* milliseconds) {
  // A null pointer, zero or a negative count returns without sleeping.
  if (milliseconds && *milliseconds > 0) sleep_for(*milliseconds / 1000.0);
}
void apwait_(const int* milliseconds) { apwait(milliseconds); }

}  // extern "C"
