/*
 * Turns each incoming event into one line of text and files it together with the id of the calling
 * thread. Both lists grow under one mutex, so equal indexes belong to the same event even when
 * events come from several threads.
 */
#pragma once
// Test helper: a sink of the translator's events that writes each event it
// receives as a line ("OnCompleted 24 24 0"), with the thread it came on.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compat/object/connection.h"
#include "pathinput/ItrdCLDataTranslator.h"

namespace trdtest {

class EventLog final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    static const char* const kNames[] = {"?", "OnProgress", "OnCompleted", "OnError", "OnMessage"};
    // An id outside 1 to 4 is logged as "?" rather than used as an index.
    std::string line = id >= 1 && id <= 4 ? kNames[id] : "?";
    for (const qvcom::Variant& arg : args) {
      if (arg.Type() != qvcom::VT_BSTR) {
        // An empty text adds nothing, not even its blank.
        line += " " + std::to_string(arg.ToInt32());
      } else if (!arg.StringValue().IsEmpty()) {
        line += " ";
        // Line breaks become " | ", so "a\nb" is kept as "a | b".
        for (char c : arg.StringValue().ToUtf8()) line += c == '\n' ? std::string(" | ") : std::string(1, c);
      }
    }
    {
      std::lock_guard lock(mutex_);
      lines.push_back(line);
      threads.push_back(std::this_thread::get_id());
    }
    // Runs after the lock is released: the event is already in the lists, and a callback that
    // causes another event does not deadlock on the mutex.
    if (onEvent) onEvent(id);
    return qvcom::S_OK;
  }
  std::vector<std::string> Progressless() const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.rfind("OnProgress", 0) != 0) out.push_back(line);
    return out;
  }

  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;
  std::function<void(qvcom::DISPID)> onEvent;

 private:
  std::mutex mutex_;
};

}  // namespace trdtest
