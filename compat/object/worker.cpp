#include "compat/object/worker.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

namespace qvcom {

namespace {

// The worker threads of the process that have not yet ended their job, the
// threads whose owner went while they ran, and the system's ids of those
// whose job has ended. A thread whose job has ended may still be on its way
// out (thread-local destructors, the sanitizers' bookkeeping, which a leak
// check at exit reads): the process exits only once the system has let it go.
// An orphan is joined once its job has ended rather than detached.
struct LiveWorkers {
  std::mutex mutex;
  std::condition_variable none;
  int count = 0;
  struct Orphan {
    std::thread thread;
    bool jobEnded = false;
  };
  std::vector<Orphan> orphans;
  std::vector<pid_t> leaving;
};

pid_t SystemThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Whether the system has let the thread go (its task is no longer listed).
bool Gone(pid_t thread) {
  const std::string task = "/proc/self/task/" + std::to_string(thread);
  return ::access(task.c_str(), F_OK) != 0 && errno == ENOENT;
}

// Forgets the threads that are gone; the caller holds the lock.
void ForgetGone(LiveWorkers& live) { std::erase_if(live.leaving, Gone); }

LiveWorkers& Live() {
  // Never destroyed: a thread may end while the process exits.
  static LiveWorkers* live = new LiveWorkers;
  return *live;
}

void WorkerEnded() {
  LiveWorkers& live = Live();
  std::lock_guard lock(live.mutex);
  live.leaving.push_back(SystemThreadId());
  for (auto& orphan : live.orphans)
    if (orphan.thread.get_id() == std::this_thread::get_id()) orphan.jobEnded = true;
  if (--live.count == 0) live.none.notify_all();
}

// Called on the worker thread itself, which cannot join itself.
void Orphan(std::thread thread) {
  LiveWorkers& live = Live();
  std::lock_guard lock(live.mutex);
  live.orphans.push_back({std::move(thread), false});
}

// Joins the orphans whose job has ended: what is left of them is their exit.
void JoinEndedOrphans() {
  LiveWorkers& live = Live();
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(live.mutex);
    auto keep = live.orphans.begin();
    for (auto& orphan : live.orphans) {
      if (orphan.jobEnded && orphan.thread.get_id() != std::this_thread::get_id())
        ended.push_back(std::move(orphan.thread));
      else
        *keep++ = std::move(orphan);
    }
    live.orphans.erase(keep, live.orphans.end());
  }
  for (auto& thread : ended) thread.join();
}

}  // namespace

bool WaitForWorkerThreads(long timeoutMs) {
  LiveWorkers& live = Live();
  std::unique_lock lock(live.mutex);
  auto ended = [&live] { return live.count == 0; };
  if (timeoutMs < 0) live.none.wait(lock, ended);
  else if (!live.none.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended))
    return false;
  lock.unlock();
  JoinEndedOrphans();
  // What is left of each is its exit: moments, unless the system is stuck.
  constexpr auto kExitBound = std::chrono::seconds(2);
  const auto until = std::chrono::steady_clock::now() + kExitBound;
  lock.lock();
  for (ForgetGone(live); !live.leaving.empty() && std::chrono::steady_clock::now() < until; ForgetGone(live)) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
  }
  return true;
}

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  if (IsWorkerThread()) Orphan(std::move(thread_));
  else
    thread_.join();
}

HRESULT WorkerThread::Start(std::function<void()> job) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running) return E_UNEXPECTED;
    state_->running = true;
  }
  if (thread_.joinable()) {
    if (IsWorkerThread()) Orphan(std::move(thread_));
    else
      thread_.join();
  }
  // A process that runs job after job keeps no ended thread unjoined, nor
  // the ids of those gone.
  JoinEndedOrphans();
  {
    std::lock_guard lock(Live().mutex);
    ForgetGone(Live());
  }
  {
    std::lock_guard lock(Live().mutex);
    ++Live().count;
  }
  try {
    thread_ = std::thread([state = state_, job = std::move(job)]() mutable {
      job();
      // What the job captured goes now, while the thread still counts.
      job = nullptr;
      {
        std::lock_guard lock(state->mutex);
        state->running = false;
        state->done.notify_all();
      }
      state.reset();
      WorkerEnded();
    });
  } catch (const std::system_error&) {
    WorkerEnded();
    std::lock_guard lock(state_->mutex);
    state_->running = false;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

bool WorkerThread::Wait(long timeoutMs) {
  {
    std::unique_lock lock(state_->mutex);
    if (state_->running && IsWorkerThread()) return false;
    auto finished = [this] { return !state_->running; };
    if (timeoutMs < 0) state_->done.wait(lock, finished);
    else if (!state_->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished))
      return false;
  }
  JoinFinished();
  return true;
}

void WorkerThread::JoinFinished() {
  if (thread_.joinable() && !IsWorkerThread()) thread_.join();
}

bool WorkerThread::Running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

}  // namespace qvcom
