#pragma once
// What the popup library's GUI tests share: the library registered and its
// objects created as a page creates them, actions run from the main loop
// while a modal call waits (as a test presses buttons from native code),
// widgets found in a dialog, and the pointer driven through XTEST.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/object/connection.h"
#include "compat/object/diagnostics.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "controls/popups/IqvlPopups.h"

namespace qvtest::gui {

// Runs `act` from the main loop once `ready` holds (polled), so it runs
// inside whatever modal call waits meanwhile.
void When(std::function<bool()> ready, std::function<void()> act);
// The same for a dialog of the process, by exact title, once it is mapped.
void WhenDialog(std::string title, std::function<void(GtkDialog*)> act);

// The first widget of `type` inside `root` (depth first), or null; the n-th with `skip`.
GtkWidget* FindWidget(GtkWidget* root, GType type, int skip = 0);
// The button of a dialog that answers `response`.
GtkWidget* ResponseButton(GtkDialog* dialog, int response);

// Pointer actions through XTEST, at the middle of a widget or a point of the screen.
void MovePointerTo(GtkWidget* widget);
void PressPointer(int button);
void ReleasePointer(int button);
void Click(GtkWidget* widget, int button = 1);

// The screen origin of a widget's top-level window.
GdkPoint TopLevelOrigin(GtkWidget* widget);

// Records events (id and their first argument, an integer or a text) and
// whether they came while a call was in progress.
class EventLog final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    const bool text = !args.empty() && args[0].Type() == qvcom::VT_BSTR;
    events.push_back({id, args.empty() || text ? 0 : args[0].IntegerValue(), inCall,
                      text ? args[0].StringValue().Str() : std::u16string()});
    return qvcom::S_OK;
  }
  struct Event {
    qvcom::DISPID id;
    std::int64_t argument;
    bool duringCall;
    std::u16string text = {};  // a text argument
    friend bool operator==(const Event&, const Event&) = default;
  };
  std::vector<Event> events;
  bool inCall = false;  // set by the test around a call
};

class PopupsGuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  template <class I>
  qvcom::ComPtr<I> Create(std::u16string_view progId) {
    qvcom::ComPtr<I> object;
    EXPECT_EQ(qvcom::CreateInstance(progId, I::iid, object.PutVoid()), qvcom::S_OK);
    return object;
  }
  qvcom::ComPtr<EventLog> Listen(qvcom::IUnknown* source, const qvcom::IID& events);
  // Hosts a control in a plain window at `rect`, as a page does, and gives
  // it the focus; the window stays until the next call or the test's end.
  GtkWidget* ShowControl(qvcom::IUnknown* control, const qvcom::ControlRect& rect);
  GtkWidget* ControlWindowOfTest() const { return controlWindow_ ? controlWindow_->Window() : nullptr; }

  TempUserSettings settings_;
  TempFolder folder_;
  std::vector<std::pair<std::u16string, std::u16string>> notices_;
  qvcom::NoticeSink previous_;
  std::unique_ptr<ControlWindow> controlWindow_;
};

}  // namespace qvtest::gui
