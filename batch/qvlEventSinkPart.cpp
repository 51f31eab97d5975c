/*
 * Turns a source's dispatch calls into typed calls on the receiver. The table leads each event id
 * to a lambda that unpacks the arguments by position inside Forward, which holds the mutex for the
 * whole call. Detach takes the same mutex, so a receiver must not call it from within an event.
 */
#include "batch/qvlEventSinkPart.h"

namespace {

using qvcom::Bstr;
using qvcom::Variant;
using Args = std::span<Variant>;

// The result of ArgInt is not looked at: 0 is the fallback, and the event is delivered all the
// same.
std::int32_t IntArg(Args args, std::size_t index) {
  std::int32_t value = 0;
  qvcom::ArgInt(args, index, &value, 0);
  return value;
}

Bstr TextArg(Args args, std::size_t index) {
  Bstr value;
  qvcom::ArgString(args, index, &value, Bstr(u""));
  return value;
}

}  // namespace

void qvlEventSinkPart::Detach() {
  std::lock_guard lock(mutex_);
  receiver_ = nullptr;
}

const qvcom::DispatchTable<qvlEventSinkPart>& qvlEventSinkPart::DispatchMembers() {
  static const qvcom::DispatchTable<qvlEventSinkPart> table = [] {
    qvcom::DispatchTable<qvlEventSinkPart> t;
    t.Method(u"OnProgress", qvlEventReceiver::kOnProgress, [](qvlEventSinkPart& self, Args args, Variant*) {
      return self.Forward([&](qvlEventReceiver& handler, qvlEventSource source) {
        handler.OnProgress(source, IntArg(args, 0), IntArg(args, 1));
      });
    });
    t.Method(u"OnCompleted", qvlEventReceiver::kOnCompleted, [](qvlEventSinkPart& self, Args args, Variant*) {
      return self.Forward([&](qvlEventReceiver& handler, qvlEventSource source) {
        // The temporary string lives until this call returns, so a receiver that needs the text
        // longer must copy it.
        handler.OnCompleted(source, IntArg(args, 0), IntArg(args, 1), IntArg(args, 2), TextArg(args, 3).Str());
      });
    });
    t.Method(u"OnError", qvlEventReceiver::kOnError, [](qvlEventSinkPart& self, Args args, Variant*) {
      return self.Forward([&](qvlEventReceiver& handler, qvlEventSource source) {
        handler.OnError(source, IntArg(args, 0), TextArg(args, 1).Str());
      });
    });
    t.Method(u"OnMessage", qvlEventReceiver::kOnMessage, [](qvlEventSinkPart& self, Args args, Variant*) {
      return self.Forward([&](qvlEventReceiver& handler, qvlEventSource source) {
        handler.OnMessage(source, IntArg(args, 0), TextArg(args, 1).Str());
      });
    });
    return t;
  }();
  return table;
}
