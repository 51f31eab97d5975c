/*
 * Exercises WorkerThread's start, wait and restart, and the cases where a job destroys its owner
 * or its thread is slow to exit. Promises and atomic flags tell the test thread how far a worker
 * has got.
 */
#include "compat/object/worker.h"

#include <atomic>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace {

using namespace qvcom;

TEST(WorkerThread, WaitTimesOutWhileTheJobRunsThenSucceeds) {
  WorkerThread worker;
  std::promise<void> release;
  // Shared because Start takes a std::function, whose callable must be copyable, and a plain
  // future is not.
  auto released = release.get_future().share();
  ASSERT_EQ(worker.Start([released] { released.wait(); }), S_OK);
  EXPECT_TRUE(worker.Running());
  EXPECT_FALSE(worker.Wait(0));
  EXPECT_FALSE(worker.Wait(20));
  EXPECT_EQ(worker.Start([] {}), E_UNEXPECTED);  // one job at a time
  // Needed before the test ends: the worker's destructor joins without limit.
  release.set_value();
  EXPECT_TRUE(worker.Wait(5000));
  EXPECT_FALSE(worker.Running());
  EXPECT_TRUE(worker.Wait(0));  // nothing running
}

TEST(WorkerThread, RunsAgainAfterTheFirstJob) {
  WorkerThread worker;
  std::atomic<int> runs{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(worker.Start([&] { ++runs; }), S_OK);
    ASSERT_TRUE(worker.Wait(-1));
  }
  EXPECT_EQ(runs, 3);
}

TEST(WorkerThread, JobMayDestroyItsOwnerOnTheWorkerThread) {
  struct Owner {
    WorkerThread worker;
    std::atomic<bool>* destroyed;
    ~Owner() { *destroyed = true; }
  };
  std::atomic<bool> destroyed{false};
  auto* owner = new Owner{{}, &destroyed};
  ASSERT_EQ(owner->worker.Start([owner] {
    EXPECT_FALSE(owner->worker.Wait(100));  // cannot wait for itself
    delete owner;
  }),
            S_OK);
  // Polls for up to 2.5 seconds, since the worker that could be waited on is deleted along with
  // its owner.
  for (int i = 0; i < 500 && !destroyed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(destroyed);
}

// What a thread does on its way out, after its job: thread-local
// destructors. The process may exit only once that is done.
struct SlowToLeave {
  std::atomic<bool>* left = nullptr;
  ~SlowToLeave() {
    if (!left) return;
    // Long enough that a wait returning at the job's end would still find the flag false.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    *left = true;
  }
};
thread_local SlowToLeave slowToLeave;

// Nobody has joined this thread, so the wait must watch for its system id to disappear.
TEST(WorkerThread, TheLastWaitOutlastsTheExitOfAThreadWhoseOwnerStays) {
  std::atomic<bool> left{false};
  WorkerThread worker;
  ASSERT_EQ(worker.Start([&left] { slowToLeave.left = &left; }), S_OK);
  EXPECT_TRUE(WaitForWorkerThreads(10000));
  EXPECT_TRUE(left);
}

// Here the deleted owner leaves its thread as an orphan, which the wait joins.
TEST(WorkerThread, TheLastWaitOutlastsTheExitOfAThreadWhoseOwnerWent) {
  struct Owner {
    WorkerThread worker;
  };
  std::atomic<bool> left{false};
  auto* owner = new Owner;
  ASSERT_EQ(owner->worker.Start([owner, &left] {
    slowToLeave.left = &left;
    delete owner;
  }),
            S_OK);
  EXPECT_TRUE(WaitForWorkerThreads(10000));
  EXPECT_TRUE(left);
}

}  // namespace
