#include "compat/object/worker.h"

#include <chrono>
#include <system_error>

namespace qvcom {

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  if (IsWorkerThread()) thread_.detach();
  else thread_.join();
}

HRESULT WorkerThread::Start(std::function<void()> job) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running) return E_UNEXPECTED;
    state_->running = true;
  }
  if (thread_.joinable()) {
    if (IsWorkerThread()) thread_.detach();
    else thread_.join();
  }
  try {
    thread_ = std::thread([state = state_, job = std::move(job)] {
      job();
      std::lock_guard lock(state->mutex);
      state->running = false;
      state->done.notify_all();
    });
  } catch (const std::system_error&) {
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
    else if (!state_->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished)) return false;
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
