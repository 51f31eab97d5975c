#include "compat/events/named_event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace qvsync {

struct detail::EventState {
  std::mutex mutex;
  std::condition_variable changed;
  // Written under the mutex (for the waiters); a poll reads it without the
  // lock, as the engine polls its stop event once per command.
  std::atomic<bool> signalled{false};
};

namespace {

// The process's names. Entries point weakly at their events, so that the
// last handle's close ends the event; an expired entry counts as absent.
struct NameTable {
  std::mutex mutex;
  std::map<std::u16string, std::weak_ptr<detail::EventState>, std::less<>> events;
};

NameTable& Names() {
  static auto* table = new NameTable;  // never destroyed: handles may close during exit
  return *table;
}

// Waits longer than this count as waiting without limit (and keep the
// deadline arithmetic far from overflow).
constexpr long kLongestWaitMs = 1000L * 60 * 60 * 24 * 365;

}  // namespace

NamedEvent NamedEvent::Create(std::u16string_view name, bool* existed) {
  if (existed) *existed = false;
  if (name.empty()) return NamedEvent(std::make_shared<detail::EventState>());
  std::shared_ptr<detail::EventState> state;
  NameTable& names = Names();
  std::lock_guard lock(names.mutex);
  auto it = names.events.find(name);
  if (it != names.events.end()) state = it->second.lock();
  if (state) {
    if (existed) *existed = true;
  } else {
    state = std::make_shared<detail::EventState>();
    names.events.insert_or_assign(std::u16string(name), state);
  }
  return NamedEvent(state);
}

std::optional<NamedEvent> NamedEvent::Open(std::u16string_view name) {
  std::shared_ptr<detail::EventState> state;
  NameTable& names = Names();
  std::lock_guard lock(names.mutex);
  auto it = names.events.find(name);
  if (it == names.events.end()) return std::nullopt;
  state = it->second.lock();
  if (!state) {
    names.events.erase(it);  // its last handle has closed
    return std::nullopt;
  }
  return NamedEvent(state);
}

bool NamedEvent::Set() const {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    state_->signalled.store(true, std::memory_order_release);
  }
  state_->changed.notify_all();
  return true;
}

bool NamedEvent::Reset() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  state_->signalled.store(false, std::memory_order_release);
  return true;
}

WaitResult NamedEvent::Wait(long timeoutMs) const {
  if (!state_) return WaitResult::kNoEvent;
  // A poll: no lock and no timed wait, which would cost a system call every time.
  if (timeoutMs == 0)
    return state_->signalled.load(std::memory_order_acquire) ? WaitResult::kSignalled : WaitResult::kTimedOut;
  std::unique_lock lock(state_->mutex);
  auto isSet = [this] { return state_->signalled.load(std::memory_order_relaxed); };
  if (timeoutMs < 0 || timeoutMs > kLongestWaitMs) {
    state_->changed.wait(lock, isSet);
    return WaitResult::kSignalled;
  }
  return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet) ? WaitResult::kSignalled
                                                                                     : WaitResult::kTimedOut;
}

}  // namespace qvsync
