/*
 * Checks apAlarm's bookings: the statuses, the tick on which a handler falls due, the calls made
 * on suspension, and cancelling or booking from inside a handler or from another thread. The
 * fixture's tests run with signals suspended and play the clock themselves by calling
 * ap_alarm_handler, so a tick happens exactly when a test wants one. Handlers append to the shared
 * g_calls, or count in atomics where a second thread takes part, and the tests compare that record
 * with the expected order. Only the last test lets the real tick thread run.
 */
#include "platform/ap_alarm.h"

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Has no lock, so it suits only handlers that run on the test's own thread; the tests with a
// second thread use atomics instead.
std::vector<std::pair<int, apAlarmHandlerInfo>> g_calls;  // (handler, info), in order

// Each N makes a separate function with its own address, which is what a booking is known by, and
// N records who was called.
template <int N>
void Handler(apAlarmHandlerInfo info) {
  g_calls.emplace_back(N, info);
}

// Eleven handlers, one more than max_bookings() gives, so that the table can be filled and
// kHandlers[10] then finds no room.
const apAlarmHandler kHandlers[] = {Handler<0>, Handler<1>, Handler<2>, Handler<3>, Handler<4>, Handler<5>,
                                    Handler<6>, Handler<7>, Handler<8>, Handler<9>, Handler<10>};

// Signals stay suspended, so the tick thread stays off and the tests drive
// ticks themselves through ap_alarm_handler.
class AlarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Suspended before anything is booked, because a booking made with signals on starts the tick
    // thread.
    apAlarm::suspend_signals(1);
    g_calls.clear();
  }
  void TearDown() override {
    // Cancelling a handler that is not booked just returns 0, so the whole list can be swept
    // whatever the test booked. Handlers outside kHandlers must be cancelled by the test itself,
    // or the count below is not 0.
    for (apAlarmHandler h : kHandlers) apAlarm::cancel_alarm_call(h);
    apAlarm::suspend_signals(0);
    EXPECT_EQ(apAlarm::num_bookings(), 0);
    EXPECT_EQ(apAlarm::the_alarm_on, 0);
  }
};

TEST_F(AlarmTest, BookingStatuses) {
  // The rows run in order on one table and the last depends on the one before: 86400, the longest
  // period accepted, books Handler<0>, so booking it again with period 1 is refused. In the first
  // row both arguments are bad, and the null handler is the one reported.
  struct Case {
    int period;
    apAlarmHandler handler;
    apAlarmBookingStatus want;
  } cases[] = {
      {0, nullptr, apALARM_BOOKING_NULL_HANDLER},      {0, Handler<0>, apALARM_BOOKING_BAD_PERIOD},
      {86401, Handler<0>, apALARM_BOOKING_BAD_PERIOD}, {-1, Handler<0>, apALARM_BOOKING_BAD_PERIOD},
      {86400, Handler<0>, apALARM_BOOKING_OK},         {1, Handler<0>, apALARM_BOOKING_ALREADY_BOOKED},
  };
  for (const Case& c : cases) EXPECT_EQ(apAlarm::book_alarm_call(c.period, c.handler), c.want) << c.period;
  // Handlers 1 to 9 join Handler<0> from the rows above and fill all ten entries.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(apAlarm::book_alarm_call(1, kHandlers[i]), apALARM_BOOKING_OK);
  EXPECT_EQ(apAlarm::num_bookings(), 10);
  EXPECT_EQ(apAlarm::max_bookings(), 10);
  EXPECT_EQ(apAlarm::book_alarm_call(1, kHandlers[10]), apALARM_BOOKING_NO_ROOM);
  EXPECT_EQ(apAlarm::cancel_alarm_call(kHandlers[10]), 0);
  EXPECT_EQ(apAlarm::cancel_alarm_call(nullptr), 0);
  EXPECT_EQ(apAlarm::cancel_alarm_call(kHandlers[4]), 1);
  EXPECT_EQ(apAlarm::book_alarm_call(1, kHandlers[10]), apALARM_BOOKING_OK);  // takes the freed entry
  // Handler 4 was the fifth to be booked and sat at index 4. Its entry is reused in place; the
  // later bookings do not move up.
  EXPECT_EQ(apAlarm::the_bookings[4].handler, kHandlers[10]);
}

TEST_F(AlarmTest, HandlersAreCalledOnTheirTicks) {
  ASSERT_EQ(apAlarm::book_alarm_call(2, Handler<0>), apALARM_BOOKING_OK);
  ASSERT_EQ(apAlarm::book_alarm_call(3, Handler<1>), apALARM_BOOKING_OK);
  int period = 0, seconds = 0;
  // Before the first tick the seconds left equal the whole period.
  EXPECT_EQ(apAlarm::alarm_booking_info(Handler<0>, &period, &seconds), 1);
  EXPECT_EQ(period, 2);
  EXPECT_EQ(seconds, 2);
  EXPECT_EQ(apAlarm::alarm_booking_info(Handler<5>, &period, &seconds), 0);
  EXPECT_EQ(apAlarm::alarm_booking_info(nullptr, &period, &seconds), 0);
  g_calls.clear();  // the two suspended-signal calls of booking
  std::vector<std::vector<int>> per_tick;
  for (int tick = 1; tick <= 6; ++tick) {
    g_calls.clear();
    ap_alarm_handler();
    std::vector<int> called;
    for (auto& [handler, info] : g_calls) {
      // Suspension keeps the thread off but does not hold back a direct ap_alarm_handler call, so
      // the handlers get the ordinary signal here.
      EXPECT_EQ(info, apALARM_SIGNAL);
      called.push_back(handler);
    }
    per_tick.push_back(called);
  }
  // Period 2 falls due on ticks 2, 4 and 6, period 3 on ticks 3 and 6. On tick 6 both are due and
  // are called in booking order.
  EXPECT_EQ(per_tick, (std::vector<std::vector<int>>{{}, {0}, {1}, {0}, {}, {0, 1}}));
  EXPECT_EQ(apAlarm::alarm_booking_info(Handler<1>, &period, &seconds), 1);
  // Handler 1 was called on tick 6, so its countdown has started again from the full period.
  EXPECT_EQ(seconds, 3);
  EXPECT_EQ(apAlarm::the_alarm_on, 0);  // suspended: the thread stays off
}

TEST_F(AlarmTest, SuspensionIsToldToEveryHandler) {
  ASSERT_EQ(apAlarm::book_alarm_call(1, Handler<0>), apALARM_BOOKING_OK);  // told at once: suspended
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], std::make_pair(0, apALARM_SIGNAL_SUSPENDED));
  apAlarm::book_alarm_call(5, Handler<1>);
  g_calls.clear();
  // Signals are already suspended by SetUp. Suspending again still tells both booked handlers once
  // more, in booking order, and the flag stays at 1 instead of counting up.
  apAlarm::suspend_signals(1);
  EXPECT_EQ(g_calls, (std::vector<std::pair<int, apAlarmHandlerInfo>>{{0, apALARM_SIGNAL_SUSPENDED},
                                                                      {1, apALARM_SIGNAL_SUSPENDED}}));
  EXPECT_EQ(apAlarm::signals_suspended(), 1);
}

// Cancels only on a real signal, because booking under suspension already calls the handler once
// with apALARM_SIGNAL_SUSPENDED, before any tick. The 99 lies outside the numbers 0 to 10 of
// kHandlers.
void CancelsItself(apAlarmHandlerInfo info) {
  g_calls.emplace_back(99, info);
  if (info == apALARM_SIGNAL) apAlarm::cancel_alarm_call(CancelsItself);
}

// Books Handler<7> on each of its ticks. From the second tick on that is a duplicate, whose
// refusal is ignored and leaves the first booking as it was.
void BooksAnother(apAlarmHandlerInfo info) {
  if (info == apALARM_SIGNAL) apAlarm::book_alarm_call(1, Handler<7>);
}

TEST_F(AlarmTest, HandlersMayCancelAndBookInsideTheirCall) {
  ASSERT_EQ(apAlarm::book_alarm_call(1, CancelsItself), apALARM_BOOKING_OK);
  ASSERT_EQ(apAlarm::book_alarm_call(1, BooksAnother), apALARM_BOOKING_OK);
  g_calls.clear();
  // In tick 1 CancelsItself drops its own booking, and BooksAnother must still get its turn.
  // Handler 7, booked during that tick, is not yet due in it; ticks 2 and 3 then call it once
  // each, and 99 does not come back.
  ap_alarm_handler();
  ap_alarm_handler();
  ap_alarm_handler();
  // Handler 7 is told of the suspension when it is booked, inside the first tick.
  EXPECT_EQ(g_calls,
            (std::vector<std::pair<int, apAlarmHandlerInfo>>{
                {99, apALARM_SIGNAL}, {7, apALARM_SIGNAL_SUSPENDED}, {7, apALARM_SIGNAL}, {7, apALARM_SIGNAL}}));
  EXPECT_EQ(apAlarm::alarm_booking_info(CancelsItself, nullptr, nullptr), 0);
  // BooksAnother is not in kHandlers, so TearDown would leave it booked; Handler<7> is in the
  // list.
  apAlarm::cancel_alarm_call(BooksAnother);
}

// Written on the ticker thread and read on the test's thread, hence atomic, like the count below.
std::atomic<bool> g_in_slow_handler{false};
std::atomic<int> g_slow_calls{0};

void Slow(apAlarmHandlerInfo info) {
  // The call made by the booking itself must not count, nor sleep on the test's own thread.
  if (info != apALARM_SIGNAL) return;
  g_in_slow_handler = true;
  ++g_slow_calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  g_in_slow_handler = false;
}

TEST_F(AlarmTest, CancelFromAnotherThreadWaitsForARunningHandler) {
  g_slow_calls = 0;
  ASSERT_EQ(apAlarm::book_alarm_call(1, Slow), apALARM_BOOKING_OK);
  // The wait below looks at the count as well as the flag, so it also ends if the handler has come
  // and gone before this thread looks again.
  std::thread ticker([] { ap_alarm_handler(); });
  while (!g_in_slow_handler && g_slow_calls == 0) std::this_thread::yield();
  EXPECT_EQ(apAlarm::cancel_alarm_call(Slow), 1);
  EXPECT_FALSE(g_in_slow_handler);  // cancel returned only after the handler did
  ticker.join();
  // A tick after the cancel must no longer reach Slow, so the count stays at 1.
  ap_alarm_handler();
  EXPECT_EQ(g_slow_calls, 1);
}

TEST_F(AlarmTest, PrintAndStreamNames) {
  apAlarm::book_alarm_call(4, Handler<0>);
  std::ostringstream out;
  apAlarm::print(out);
  std::string text = out.str();
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  // The counter's value and the handler's address vary, so the expected pieces stop short of them.
  EXPECT_EQ(text.rfind("apAlarm {\n  the_signal_counter:  ", 0), 0u);
  EXPECT_NE(text.find("  the_alarm_suspended: 1\n  the_alarm_on:        0\n  the_num_bookings:    1\n"),
            std::string::npos);
  EXPECT_NE(text.find("    Booking 0 {\n      the_period:      4\n      the_handler:     "), std::string::npos);
  // Entry 9 is the last of the ten, so this piece also fixes how the whole text closes.
  EXPECT_NE(text.find("    Booking 9 {\n      FREE\n    }\n  }\n}\n"), std::string::npos);

  // Each value is cast to both enums, so one row checks both stream operators; a value without a
  // name gives the unknown text.
  struct Case {
    int value;
    const char* status;
    const char* info;
  } cases[] = {{0, "apALARM_BOOKING_OK", "apALARM_SIGNAL"},
               {1, "apALARM_BOOKING_NO_ROOM", "apALARM_SIGNAL_SUSPENDED"},
               {2, "apALARM_BOOKING_BAD_PERIOD", "unknown apAlarmHandlerInfo"},
               {3, "apALARM_BOOKING_NULL_HANDLER", "unknown apAlarmHandlerInfo"},
               {4, "apALARM_BOOKING_ALREADY_BOOKED", "unknown apAlarmHandlerInfo"},
               {9, "unknown apAlarmBookingStatus", "unknown apAlarmHandlerInfo"}};
  for (const Case& c : cases) {
    std::ostringstream status, info;
    status << static_cast<apAlarmBookingStatus>(c.value);
    info << static_cast<apAlarmHandlerInfo>(c.value);
    EXPECT_EQ(status.str(), c.status);
    EXPECT_EQ(info.str(), c.info);
  }
}

std::atomic<int> g_real_ticks{0};
void CountsTicks(apAlarmHandlerInfo info) {
  if (info == apALARM_SIGNAL) ++g_real_ticks;
}

// The one real-time test: a few seconds of the tick thread.
TEST(AlarmThread, TicksWhileBookedAndStopsAfterTheLastCancel) {
  // This test does without the fixture because signals must be on, or the booking would not start
  // the thread.
  ASSERT_EQ(apAlarm::signals_suspended(), 0);
  g_real_ticks = 0;
  ASSERT_EQ(apAlarm::book_alarm_call(1, CountsTicks), apALARM_BOOKING_OK);
  EXPECT_EQ(apAlarm::the_alarm_on, 1);
  // Bounds the wait only when ticks fail to come; with a period of one second, two are due after
  // about two seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (g_real_ticks < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(g_real_ticks, 2);
  EXPECT_EQ(apAlarm::cancel_alarm_call(CountsTicks), 1);
  EXPECT_EQ(apAlarm::the_alarm_on, 0);
  // Read after the cancel has returned. The sleep of 1.5 seconds is longer than the period, so a
  // thread still ticking would raise the count before the comparison.
  int after_cancel = g_real_ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(g_real_ticks, after_cancel);
}

}  // namespace
