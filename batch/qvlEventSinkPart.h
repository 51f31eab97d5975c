#pragma once
// One of the event handler's two sinks: the object that a source's
// connection point calls. It forwards each event to its handler until the
// handler detaches it, so that a late event from a worker thread never
// reaches a handler that is gone.
#include <mutex>

#include "batch/qvlEventHandler.h"
#include "compat/object/dispatch.h"

class qvlEventSinkPart final : public qvcom::DispatchObject<qvlEventSinkPart, qvcom::IDispatch> {
 public:
  qvlEventSinkPart(qvlEventHandler& handler, qvlEventSource source) : handler_(&handler), source_(source) {}

  // Waits for an event being forwarded, then forwards no more.
  void Detach();

  static const qvcom::DispatchTable<qvlEventSinkPart>& DispatchMembers();

 private:
  // Runs `call` on the handler while it is attached.
  template <class Call>
  qvcom::HRESULT Forward(Call call) {
    std::lock_guard lock(mutex_);
    if (handler_) call(*handler_, source_);
    return qvcom::S_OK;  // a source ignores its sinks' results
  }

  std::mutex mutex_;
  qvlEventHandler* handler_;
  const qvlEventSource source_;
};
