#pragma once
// A worker thread that runs one job and can be waited for with a time-out,
// as the engine and the translator need for their background runs.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "compat/object/hresult.h"

namespace qvcom {

class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Waits for a running job without limit. When the job itself destroys the
  // owner of this object (its last reference goes on the worker thread), the
  // thread cannot wait for itself: it is joined once its job has ended, by
  // the next Start of any worker or by WaitForWorkerThreads.
  ~WorkerThread();

  // Starts `job` on a new thread. Fails (E_UNEXPECTED) while a job runs, and
  // E_OUTOFMEMORY when the system cannot start a thread.
  HRESULT Start(std::function<void()> job);
  // Waits up to `timeoutMs` (negative: forever) for the job to end; true when
  // it has ended (or none was started). A wait from the job's own thread
  // returns false at once while the job runs.
  bool Wait(long timeoutMs);
  bool Running() const;
  bool IsWorkerThread() const { return thread_.get_id() == std::this_thread::get_id(); }

 private:
  // Shared with the thread, so that the thread may outlive this object.
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool running = false;
  };
  void JoinFinished();
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread thread_;
};

// Waits up to `timeoutMs` (negative: forever) until every worker thread of
// the process has ended, including what its job released on its way out
// (a job that drops the last reference to its owner destroys the owner, and
// with it the components the owner holds, on the worker thread). A program
// calls it before it returns from main: once the libraries' static objects
// are destroyed, no thread may still run their code (nor be on its way out
// while a leak check at exit reads every thread's memory). True when none is
// left: each worker's job has ended and, within moments more, its thread.
bool WaitForWorkerThreads(long timeoutMs);

}  // namespace qvcom
