/*
 * Exercises named events through their handles: polling, sharing by name, the event's end with its
 * last handle, timed waits and use from several threads. The name table belongs to the whole
 * process, so the tests use different names and do not meet each other's events. Wait(0) reads the
 * state without blocking, which lets a single thread check it.
 */
#include "compat/events/named_event.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace qvsync;
using namespace std::chrono_literals;

TEST(NamedEvent, SetAndResetAreSeenByPolling) {
  NamedEvent event = NamedEvent::Create(u"terminate_processing_1");
  EXPECT_EQ(event.Wait(0), WaitResult::kTimedOut);  // created not signalled
  EXPECT_TRUE(event.Set());
  EXPECT_EQ(event.Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(event.Wait(0), WaitResult::kSignalled);  // manual reset: stays set
  EXPECT_TRUE(event.Reset());
  EXPECT_EQ(event.Wait(0), WaitResult::kTimedOut);
}

TEST(NamedEvent, HandlesOfOneNameShareOneState) {
  // Starts true so that the false written by Create is seen.
  bool existed = true;
  NamedEvent engine = NamedEvent::Create(u"end_processing_2", &existed);
  EXPECT_FALSE(existed);
  NamedEvent secondEngine = NamedEvent::Create(u"end_processing_2", &existed);
  EXPECT_TRUE(existed);
  auto transformer = NamedEvent::Open(u"end_processing_2");
  ASSERT_TRUE(transformer);

  engine.Set();
  EXPECT_EQ(transformer->Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(secondEngine.Wait(0), WaitResult::kSignalled);
  transformer->Reset();
  EXPECT_EQ(engine.Wait(0), WaitResult::kTimedOut);
}

TEST(NamedEvent, NamesAreComparedExactly) {
  NamedEvent event = NamedEvent::Create(u"stop_ä");
  EXPECT_FALSE(NamedEvent::Open(u"STOP_ä"));
  EXPECT_FALSE(NamedEvent::Open(u"stop_Ä"));
  EXPECT_FALSE(NamedEvent::Open(u"stop_ä "));
  // Shows that the event is open, so the misses above come from the spelling alone.
  EXPECT_TRUE(NamedEvent::Open(u"stop_ä"));
}

TEST(NamedEvent, TheEventEndsWithItsLastHandle) {
  EXPECT_FALSE(NamedEvent::Open(u"never_created"));
  NamedEvent first = NamedEvent::Create(u"short_lived");
  // Set first, so that a state carried over to the later event would show in its poll.
  first.Set();
  NamedEvent copy = first;
  first.Close();
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(NamedEvent::Open(u"short_lived"));  // the copy keeps it
  copy.Close();
  EXPECT_FALSE(NamedEvent::Open(u"short_lived"));

  // The name is free again: a new event, not signalled.
  bool existed = true;
  NamedEvent again = NamedEvent::Create(u"short_lived", &existed);
  EXPECT_FALSE(existed);
  EXPECT_EQ(again.Wait(0), WaitResult::kTimedOut);
}

TEST(NamedEvent, AnUnnamedEventIsItsOwn) {
  NamedEvent a = NamedEvent::Create(u"");
  NamedEvent b = NamedEvent::Create(u"");
  a.Set();
  EXPECT_EQ(a.Wait(0), WaitResult::kSignalled);
  EXPECT_EQ(b.Wait(0), WaitResult::kTimedOut);
  EXPECT_FALSE(NamedEvent::Open(u""));
}

TEST(NamedEvent, AnEmptyHandleFailsEveryCall) {
  NamedEvent none;
  EXPECT_FALSE(none.IsOpen());
  EXPECT_FALSE(none.Set());
  EXPECT_FALSE(none.Reset());
  EXPECT_EQ(none.Wait(0), WaitResult::kNoEvent);
  // The missing event is noticed before the timeout is looked at, so even an unlimited wait
  // returns.
  EXPECT_EQ(none.Wait(-1), WaitResult::kNoEvent);
}

TEST(NamedEvent, AWaitTimesOutAfterAboutItsTime) {
  NamedEvent event = NamedEvent::Create(u"timeout_test");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event.Wait(50), WaitResult::kTimedOut);
  // Only the lower bound is checked: a busy machine may wake the thread late.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(NamedEvent, SetReleasesWaitersOnOtherThreads) {
  NamedEvent event = NamedEvent::Create(u"release_test");
  auto opened = NamedEvent::Open(u"release_test");
  ASSERT_TRUE(opened);
  WaitResult forever = WaitResult::kNoEvent, bounded = WaitResult::kNoEvent;
  std::thread waitsForever([&] { forever = opened->Wait(-1); });
  std::thread waitsLong([&] { bounded = opened->Wait(60'000); });
  // Gives both threads time to block; should one arrive after Set, its wait finds the event
  // signalled and returns at once.
  std::this_thread::sleep_for(20ms);
  const auto start = std::chrono::steady_clock::now();
  event.Set();
  waitsForever.join();
  waitsLong.join();
  EXPECT_EQ(forever, WaitResult::kSignalled);
  EXPECT_EQ(bounded, WaitResult::kSignalled);
  // The timed wait looks at the state once more at its deadline, so a lost wake-up would still
  // give kSignalled, but after 60 s; the 10 s limit tells the two apart.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// The processing thread polls without a lock: what the setter wrote before
// its Set is visible once the poll sees the event.
TEST(NamedEvent, APollOnAnotherThreadSeesTheSetAndWhatCameBefore) {
  NamedEvent event = NamedEvent::Create(u"poll_test");
  // A plain int: the release store in Set and the acquire load in the poll order the accesses.
  int written = 0;
  std::thread setter([&] {
    written = 42;
    event.Set();
  });
  while (event.Wait(0) != WaitResult::kSignalled) std::this_thread::yield();
  // Read before the join, which would itself order the write and hide a missing order in the
  // event.
  EXPECT_EQ(written, 42);
  setter.join();
  event.Reset();
  EXPECT_EQ(event.Wait(0), WaitResult::kTimedOut);
}

// Create looks up and inserts under one lock, so one thread makes the event and the other seven
// open it.
TEST(NamedEvent, ConcurrentCreatesOfOneNameMakeOneEvent) {
  constexpr int kThreads = 8;
  std::vector<NamedEvent> handles(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { handles[i] = NamedEvent::Create(u"raced"); });
  for (auto& t : threads) t.join();
  handles[0].Set();
  for (const NamedEvent& h : handles) EXPECT_EQ(h.Wait(0), WaitResult::kSignalled);
}

}  // namespace
