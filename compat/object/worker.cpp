#include "compat/object/worker.h"

#include <chrono>
#include <system_error>

namespace qvcom {

namespace {

// The worker threads of the process that have not yet ended their job.
struct LiveWorkers {
  std::mutex mutex;
  std::condition_variable none;
  int count = 0;
};

LiveWorkers& Live() {
  // Never destroyed: a thread may end while the process exits.
  static LiveWorkers* live = new LiveWorkers;
  return *live;
}

void WorkerEnded() {
  LiveWorkers& live = Live();
  std::lock_guard lock(live.mutex);
  if (--live.count == 0) live.none.notify_all();
}

}  // namespace

bool WaitForWorkerThreads(long timeoutMs) {
  LiveWorkers& live = Live();
  std::unique_lock lock(live.mutex);
  auto ended = [&live] { return live.count == 0; };
  if (timeoutMs < 0) {
    live.none.wait(lock, ended);
    return true;
  }
  return live.none.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
}

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  if (IsWorkerThread()) thread_.detach();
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
    if (IsWorkerThread()) thread_.detach();
    else
      thread_.join();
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
