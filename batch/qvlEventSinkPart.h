#pragma once
// The object that the engine's or the translator's connection point calls.
// It forwards each event to its receiver until the receiver detaches it, so
// that a late event from a worker thread never reaches a receiver that is
// gone. The console's event handler and the automation object each hold one
// per source.
#include <cstdint>
#include <mutex>
#include <string_view>

#include "compat/object/dispatch.h"

// Which of the two sources a connection is made to.
enum qvlEventSource : std::int32_t {
  kTranslatorEvents = 0,
  kEngineEvents = 1,
};

// The events of both sources, as they are fired (on any thread).
class qvlEventReceiver {
 public:
  // The event interfaces of the translator and of the engine.
  static constexpr qvcom::IID kTranslatorEventsIid = qvcom::MakeGuid("{BB76CC4D-F2C0-4132-BFC3-A7E01E975473}");
  static constexpr qvcom::IID kEngineEventsIid = qvcom::MakeGuid("{DC68AAC6-FD27-43AD-8F9F-B194AFC282B6}");
  // Dispatch ids of both event interfaces.
  static constexpr qvcom::DISPID kOnProgress = 1;
  static constexpr qvcom::DISPID kOnCompleted = 2;
  static constexpr qvcom::DISPID kOnError = 3;
  static constexpr qvcom::DISPID kOnMessage = 4;

  virtual void OnProgress(qvlEventSource source, std::int32_t step, std::int32_t total) = 0;
  virtual void OnCompleted(qvlEventSource source, std::int32_t step, std::int32_t total, std::int32_t code,
                           std::u16string_view file) = 0;
  virtual void OnError(qvlEventSource source, std::int32_t code, std::u16string_view text) = 0;
  virtual void OnMessage(qvlEventSource source, std::int32_t code, std::u16string_view text) = 0;

 protected:
  ~qvlEventReceiver() = default;
};

class qvlEventSinkPart final : public qvcom::DispatchObject<qvlEventSinkPart, qvcom::IDispatch> {
 public:
  qvlEventSinkPart(qvlEventReceiver& receiver, qvlEventSource source) : receiver_(&receiver), source_(source) {}

  // Waits for an event being forwarded, then forwards no more.
  void Detach();

  static const qvcom::DispatchTable<qvlEventSinkPart>& DispatchMembers();

 private:
  // Runs `call` on the receiver while it is attached.
  template <class Call>
  qvcom::HRESULT Forward(Call call) {
    std::lock_guard lock(mutex_);
    if (receiver_) call(*receiver_, source_);
    return qvcom::S_OK;  // a source ignores its sinks' results
  }

  std::mutex mutex_;
  qvlEventReceiver* receiver_;
  const qvlEventSource source_;
};
