#pragma once
// What the popup library's tests without a display share: the scripted
// views put in place of the GTK module, the notices the default error hook
// sends recorded, and a sink that records the events it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compat/object/connection.h"
#include "compat/object/diagnostics.h"
#include "controls/popups/qvlViewsLoader.h"
#include "controls/popups/testing/ScriptedViews.h"

namespace qvtest {

class EventRecorder final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t flags, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    EXPECT_EQ(flags, qvcom::DISPATCH_METHOD);
    std::vector<std::int64_t> values;
    for (const qvcom::Variant& a : args) values.push_back(a.IntegerValue());
    events.emplace_back(id, std::move(values));
    firstArguments.push_back(args.empty() ? qvcom::Variant() : args[0]);
    if (onEvent) onEvent(id);
    return qvcom::S_OK;
  }
  void Clear() {
    events.clear();
    firstArguments.clear();
  }
  std::size_t Count(qvcom::DISPID id) const {
    std::size_t n = 0;
    for (const auto& e : events) n += e.first == id;
    return n;
  }
  std::vector<std::pair<qvcom::DISPID, std::vector<std::int64_t>>> events;
  std::vector<qvcom::Variant> firstArguments;  // each event's first argument, empty for none
  std::function<void(qvcom::DISPID)> onEvent;
};

class PopupsTest : public ::testing::Test {
 protected:
  PopupsTest() {
    qvlpopups::SetViewsForTesting(&views_);
    previous_ = qvcom::SetNoticeSink(
        [this](std::u16string_view caption, std::u16string_view text) { notices_.emplace_back(caption, text); });
  }
  ~PopupsTest() override {
    qvlpopups::SetViewsForTesting(nullptr);
    qvcom::SetNoticeSink(previous_);
  }
  // Connects a recorder to the object's events.
  qvcom::ComPtr<EventRecorder> Listen(qvcom::IUnknown* source, const qvcom::IID& events) {
    auto recorder = qvcom::MakeObject<EventRecorder>();
    std::uint32_t cookie = 0;
    EXPECT_EQ(qvcom::ConnectSink(source, events, recorder.Get(), &cookie), qvcom::S_OK);
    return recorder;
  }

  ScriptedViews views_;
  std::vector<std::pair<std::u16string, std::u16string>> notices_;
  qvcom::NoticeSink previous_;
};

// The failure of a test hook: error 199 in the category "Error".
inline constexpr qvcom::HRESULT kHookFailure = qvcom::MakeResult(0x800400C7u);

}  // namespace qvtest
