#pragma once
// What the controls' tests record of events: one line per event,
// "dispid arg|arg|...", and a sink that records them as a page's handler
// would receive them.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "compat/object/dispatch.h"
#include "compat/object/unknown.h"
#include "engine/foundation/util/utlBstring.h"

namespace qvtest {

inline std::string EventLine(qvcom::DISPID id, const std::vector<qvcom::Variant>& args) {
  std::string line = std::to_string(id);
  for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "|" : " ") + args[i].ToBstr().ToUtf8();
  return line;
}

// An event sink. Each line is marked " ?type" for an argument that is
// neither a text nor a 32-bit integer and " ?flags" for an event not
// called as a method. `onEvent` stands for a page's handler.
class EventRecorder final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t flags, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    std::string line = EventLine(id, std::vector<qvcom::Variant>(args.begin(), args.end()));
    for (const qvcom::Variant& a : args)
      if (a.Type() != qvcom::VT_BSTR && a.Type() != qvcom::VT_I4) line += " ?type";
    if (flags != qvcom::DISPATCH_METHOD) line += " ?flags";
    seen.push_back(line);
    if (onEvent) onEvent(id);
    return qvcom::S_OK;
  }
  std::vector<std::string> seen;
  std::function<void(qvcom::DISPID)> onEvent;
};

}  // namespace qvtest
