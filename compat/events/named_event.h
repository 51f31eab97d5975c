#pragma once
// Manual-reset events that the libraries of one process find by name, as the
// engine's stop and end signals are shared with the transformer. The name
// table lives in qvcompat, the one instance every library links. An event
// lives while a handle to it is open; after the last one closes, the name is
// free again. Names are compared exactly, code unit by code unit.
#include <memory>
#include <optional>
#include <string_view>

namespace qvsync {

namespace detail {
struct EventState;
}

enum class WaitResult { kSignalled, kTimedOut, kNoEvent };

class NamedEvent {
 public:
  NamedEvent() = default;  // no event

  // Creates the event, not signalled, or opens the existing one of that name;
  // `existed` tells which. An empty name makes an event of its own that no
  // Open finds.
  static NamedEvent Create(std::u16string_view name, bool* existed = nullptr);
  // Nothing when no event of that name is open in the process.
  static std::optional<NamedEvent> Open(std::u16string_view name);

  // Copies are further handles to the same event.
  bool IsOpen() const { return state_ != nullptr; }
  void Close() { state_.reset(); }

  // Set releases every waiter and keeps the event signalled until Reset.
  // Both are false without an event.
  bool Set() const;
  bool Reset() const;
  // Waits up to `timeoutMs` (0 polls, negative waits without limit).
  WaitResult Wait(long timeoutMs) const;

 private:
  explicit NamedEvent(std::shared_ptr<detail::EventState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::EventState> state_;
};

}  // namespace qvsync
