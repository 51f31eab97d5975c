/*
 * Exercises the elapsed-time classes and the wait and wall-clock functions, partly on real clocks
 * and partly on fakes placed in the sysport_detail hooks. A test that changes a hook clears the
 * initialised flag and calls initialise again, because the clock choice is kept in static state
 * shared by the whole process. The fixture puts that state back after the test, so order between
 * tests does not matter. The waiting tests measure with a clock of their own, independent of the
 * hooks.
 */
#include "platform/ap_high_res_time.h"

#include <errno.h>
#include <math.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/sysport_detail.h"

namespace {

// Runs initialise again through the clock seam and restores the state after.
class HighResTimeTest : public ::testing::Test {
 protected:
  // The hooks go back before the flag is cleared and initialise is called, since that call picks
  // the clock through them.
  void TearDown() override {
    sysport_detail::clock_resolution = clock_getres;
    sysport_detail::wall_clock = wall_clock_;
    apHighResTime::the_initialised_flag = 0;
    apHighResTime::initialise();
  }
  // Initialised when the fixture is built, before a test body can replace the hook, so it holds
  // the real function.
  double (*wall_clock_)() = sysport_detail::wall_clock;
};

TEST_F(HighResTimeTest, MonotonicCounter) {
  apHighResTime clock;
  EXPECT_EQ(clock.have_real_time(), 1);
  EXPECT_EQ(apHighResTime::the_initialised_flag, 1);
  EXPECT_DOUBLE_EQ(apHighResTime::time_increment(), 1e-9);
  // 2^63 nanoseconds in seconds, about 9.22e9.
  EXPECT_DOUBLE_EQ(apHighResTime::wrap_interval(), 9223372036854775808.0 * 1e-9);
  double first = clock.time();
  double second = clock.time();
  EXPECT_GE(apHighResTime::time_diff(first, second), 0.0);
  EXPECT_DOUBLE_EQ(apHighResTime::time_diff(10.0, 12.5), 2.5);
  // 10.0 - 12.5 is -2.5, so the interval is added once.
  EXPECT_DOUBLE_EQ(apHighResTime::time_diff(12.5, 10.0), apHighResTime::wrap_interval() - 2.5);
}

TEST_F(HighResTimeTest, WithoutCounterTheWallClockCounts) {
  sysport_detail::clock_resolution = [](clockid_t, struct timespec*) {
    errno = EINVAL;
    return -1;
  };
  sysport_detail::wall_clock = [] { return 1234.5; };
  apHighResTime::the_initialised_flag = 0;
  apHighResTime::initialise();
  EXPECT_EQ(apHighResTime::have_real_time(), 0);
  EXPECT_DOUBLE_EQ(apHighResTime::time_increment(), 0.001);
  // 2^31 - 1 milliseconds in seconds, a little under 25 days.
  EXPECT_DOUBLE_EQ(apHighResTime::wrap_interval(), 2147483.647);
  EXPECT_DOUBLE_EQ(apHighResTime::time(), 1234.5);
  // A second initialise changes nothing.
  sysport_detail::clock_resolution = clock_getres;
  apHighResTime::initialise();
  EXPECT_EQ(apHighResTime::have_real_time(), 0);

  std::ostringstream out;
  apHighResTime::print(out);
  // The stream's default six digits turn 2147483.647 into 2.14748e+06.
  EXPECT_EQ(out.str(),
            "apHighResTime {\nthe_have_real_time_flag is 0\nthe_initialised_flag is 1\n"
            "the_wrap_interval is 2.14748e+06\nthe_time_increment is 0.001\ntime() returned 1234.5\n}\n");
  apHighResTime::the_initialised_flag = 0;
  out.str("");
  apHighResTime::print(out);
  EXPECT_EQ(out.str(), "apHighResTime {\nthe_have_real_time_flag is 0\nthe_initialised_flag is 0\n}\n");
}

// At namespace scope because a lambda that becomes a plain function pointer cannot capture a
// local.
double g_fake_now = 0;

TEST_F(HighResTimeTest, TimerSplitsTheLapsedSeconds) {
  sysport_detail::wall_clock = [] { return g_fake_now; };
  struct Case {
    double lapsed;
    int hours, minutes, seconds;
  } cases[] = {{3725.4, 1, 2, 5}, {0.0, 0, 0, 0}, {59.999, 0, 0, 59}, {86400.0, 24, 0, 0}, {-3.0, 0, 0, 0}};
  for (const Case& c : cases) {
    g_fake_now = 1000.0;
    apTimer timer;
    g_fake_now = 1000.0 + c.lapsed;
    int h = -1, m = -1, s = -1;
    EXPECT_NEAR(timer.lapsed(&h, &m, &s), c.lapsed, 1e-9);
    EXPECT_EQ(h, c.hours) << c.lapsed;
    EXPECT_EQ(m, c.minutes) << c.lapsed;
    EXPECT_EQ(s, c.seconds) << c.lapsed;
  }
}

double Monotonic() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

TEST_F(HighResTimeTest, WaitsSleepAtLeastTheTime) {
  apTimer timer;
  double start = Monotonic();
  timer.wait(0.05);
  EXPECT_GE(Monotonic() - start, 0.05);
  start = Monotonic();
  int ms = 30;
  apwait(&ms);
  EXPECT_GE(Monotonic() - start, 0.03);
  // Nothing to wait for: these return at once (a hang fails the test by its time-out).
  timer.wait(0);
  timer.wait(-5);
  // Not a number: comparisons such as seconds > 0 are false for it.
  timer.wait(0.0 / 0.0);
  ms = 0;
  apwait(&ms);
  ms = -100;
  apwait_(&ms);
  apwait(nullptr);
}

// wait(+infinity) waits for ever: a child process that waits is still
// waiting when the parent stops looking, and is then ended.
TEST_F(HighResTimeTest, WaitForInfinityNeverReturns) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    apTimer().wait(HUGE_VAL);
    // _exit skips the exit handlers and stdio buffers the child inherited from the test process.
    _exit(0);
  }
  int status = 0;
  pid_t ended = 0;
  // Twenty looks 10 ms apart, about 0.2 seconds; with WNOHANG waitpid gives 0 while the child
  // still runs.
  for (int i = 0; i < 20 && ended == 0; ++i) {
    usleep(10000);
    ended = waitpid(child, &status, WNOHANG);
  }
  EXPECT_EQ(ended, 0) << "wait(+inf) returned";
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

TEST_F(HighResTimeTest, WallClockToTheMillisecond) {
  double before = static_cast<double>(time(nullptr));
  double now = 0;
  timedp(&now);
  EXPECT_GE(now, before);
  EXPECT_LT(now, before + 5);
  double milliseconds = (now - static_cast<long long>(now)) * 1000;
  // Near the present time a double steps by about 2.4e-7 seconds, or 2.4e-4 ms, so the tolerance
  // of 1e-3 ms is needed.
  EXPECT_NEAR(milliseconds, static_cast<long long>(milliseconds + 0.5), 1e-3);
  double other = 0;
  timedp_(&other);
  EXPECT_GE(other, now);
  apChronometer chronometer;  // sets nothing up but the shared state
  EXPECT_EQ(apHighResTime::the_initialised_flag, 1);
}

}  // namespace
