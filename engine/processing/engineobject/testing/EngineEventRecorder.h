#pragma once
// An event sink of the engine that records every event it receives, in
// order, for tests: "OnError(-55)", "OnCompleted(3,3,0)" and so on, with
// the texts kept aside. Safe to fire from a worker thread.
#include <mutex>
#include <string>
#include <vector>

#include "compat/object/connection.h"
#include "compat/object/dispatch.h"
#include "engine/processing/engineobject/qvlEngineLinkClass.h"

namespace qvtest {

class EngineEventRecorder final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  struct Event {
    qvcom::DISPID id = 0;
    std::vector<qvcom::Variant> args;
  };

  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    std::lock_guard lock(mutex_);
    events_.push_back(Event{id, std::vector<qvcom::Variant>(args.begin(), args.end())});
    return failing_ ? qvcom::E_FAIL : qvcom::S_OK;
  }

  // Connects to `engine`'s events.
  void Connect(qvcom::IUnknown* engine) {
    qvcom::ConnectSink(engine, kEngineEventsIid, static_cast<qvcom::IDispatch*>(this), &cookie_);
  }
  void Disconnect(qvcom::IUnknown* engine) { qvcom::DisconnectSink(engine, kEngineEventsIid, cookie_); }
  void SetFailing(bool failing) { failing_ = failing; }

  // The events as short texts: the name with its integer arguments.
  std::vector<std::string> Summary(bool withProgress = false) const {
    static const char* const kNames[] = {"", "OnProgress", "OnCompleted", "OnError", "OnMessage", "OnEditParam"};
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_) {
      if (e.id == kEventOnProgress && !withProgress) continue;
      std::string text = (e.id >= 1 && e.id <= 5) ? kNames[e.id] : "?";
      text += "(";
      bool first = true;
      for (const auto& a : e.args)
        if (a.Type() == qvcom::VT_I4) {
          text += (first ? "" : ",") + std::to_string(a.ToInt32());
          first = false;
        }
      out.push_back(text + ")");
    }
    return out;
  }
  std::vector<Event> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The text argument of the last event `id` ("" when none).
  std::string LastText(qvcom::DISPID id) const {
    std::lock_guard lock(mutex_);
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
      if (it->id == id)
        for (const auto& a : it->args)
          if (a.Type() == qvcom::VT_BSTR) return a.ToBstr().ToUtf8();
    return "";
  }
  void ClearEvents() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::uint32_t cookie_ = 0;
  bool failing_ = false;
};

}  // namespace qvtest
