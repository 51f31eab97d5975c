/*
 * Implements a scriptable control whose widget is a drawing area in one colour. Scripts reach it
 * through the dispatch table, a host through the widget methods, and GTK through the Draw and
 * Pressed handlers, which get the control as their data. All events leave through events_, which
 * listeners reach by way of FindConnectionPoint. The class table at the end makes the control
 * available for creation.
 */
#include "compat/testing/gui/test_control.h"

#include <gtk/gtk.h>

#include <string>
#include <thread>

#include "compat/classes/class_table.h"
#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "compat/object/windowed_control.h"

namespace qvtest {
namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;

class ColourControl final : public qvcom::DispatchObject<ColourControl, qvcom::IDispatch, qvcom::IWindowedControl,
                                                         qvcom::IEventInfo, qvcom::IConnectionPointContainer> {
 public:
  ~ColourControl() override { DeactivateWidget(); }

  static const qvcom::DispatchTable<ColourControl>& DispatchMembers() {
    // Built on first use and shared by every instance, which is why each handler takes the control
    // as self.
    static const auto table = [] {
      qvcom::DispatchTable<ColourControl> t;
      // The comma operator stores the result first and then returns S_OK.
      t.Get(u"Colour", 1,
            [](ColourControl& self, Args, Variant* r) { return *r = Variant(self.colour_), qvcom::S_OK; });
      t.Put(u"Colour", 1, [](ColourControl& self, Args args, Variant*) {
        HRESULT hr = qvcom::ArgInt(args, args.size() - 1, &self.colour_);
        // This only queues the drawing; the new colour shows once the main loop has run.
        if (self.widget_) gtk_widget_queue_draw(self.widget_);
        return hr;
      });
      t.Method(u"Fire", 2, [](ColourControl& self, Args args, Variant*) {
        qvcom::Bstr text;
        if (HRESULT hr = qvcom::ArgString(args, 0, &text, qvcom::Bstr(u"")); qvcom::Failed(hr)) return hr;
        self.events_.Fire(1, {Variant(text)});
        return qvcom::S_OK;
      });
      // Fires OnPing("t0") ... from a worker thread, then lets the main loop
      // run before returning, as a call that waits in a loop of its own.
      t.Method(u"FireFromThread", 4, [](ColourControl& self, Args args, Variant*) {
        std::int32_t count = 0;
        if (HRESULT hr = qvcom::ArgInt(args, 0, &count); qvcom::Failed(hr)) return hr;
        // The digit wraps at ten, so a count of 12 fires t0 to t9, then t0 and t1. A count of zero
        // or less fires nothing.
        std::thread worker([&] {
          for (std::int32_t i = 0; i < count; ++i)
            self.events_.Fire(1, {Variant(u"t" + std::u16string(1, char16_t(u'0' + i % 10)))});
        });
        // The worker uses count and self by reference, so it must end before this call returns.
        // The main loop does not turn during the join; what is waiting for it runs in the loop
        // below.
        worker.join();
        for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
        return qvcom::S_OK;
      });
      t.Get(u"Activations", 3,
            [](ColourControl& self, Args, Variant* r) { return *r = Variant(self.activations_), qvcom::S_OK; });
      return t;
    }();
    return table;
  }

  HRESULT ActivateWidget(void** widget) override {
    if (!widget) return qvcom::E_POINTER;
    // One widget at a time: a second call fails until DeactivateWidget, and only successful calls
    // are counted in activations_.
    if (widget_) return qvcom::E_UNEXPECTED;
    widget_ = gtk_drawing_area_new();
    // A drawing area does not ask for button events by itself; without this mask Pressed would not
    // be called.
    gtk_widget_add_events(widget_, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(widget_, "draw", G_CALLBACK(&Draw), this);
    g_signal_connect(widget_, "button-press-event", G_CALLBACK(&Pressed), this);
    ++activations_;
    *widget = widget_;
    return qvcom::S_OK;
  }
  HRESULT SetWidgetRect(const qvcom::ControlRect&) override { return qvcom::S_OK; }
  HRESULT FocusWidget() override {
    if (widget_) gtk_widget_grab_focus(widget_);
    return qvcom::S_OK;
  }
  // Removes both handlers, which hold a plain pointer to this control, and forgets the widget
  // without destroying it; ControlWindow does that afterwards. With no widget, as when the
  // destructor repeats the call, it changes nothing.
  HRESULT DeactivateWidget() override {
    if (!widget_) return qvcom::S_FALSE;
    g_signal_handlers_disconnect_by_data(widget_, this);
    widget_ = nullptr;
    return qvcom::S_OK;
  }

  HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override {
    // Static because callers keep a pointer to it. The numbers must match those given to
    // events_.Fire: 1 in Fire and FireFromThread, 2 in Pressed.
    static const qvcom::TypeInfo info{
        {{u"OnPing", 1, qvcom::DISPATCH_METHOD}, {u"OnClick", 2, qvcom::DISPATCH_METHOD}}};
    *eventInterface = kColourControlEvents;
    *members = &info;
    return qvcom::S_OK;
  }
  HRESULT FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) override {
    qvcom::SinkList* lists[] = {&events_};
    return qvcom::FindConnectionPointIn(static_cast<qvcom::IDispatch*>(this), lists, iid, out);
  }

 private:
  static gboolean Draw(GtkWidget*, cairo_t* cr, gpointer data) {
    const auto* self = static_cast<ColourControl*>(data);
    // The default 0x2080E0 splits into 32, 128 and 224, or about 0.13, 0.50 and 0.88 for cairo.
    // Bits above the lowest 24 are masked off.
    cairo_set_source_rgb(cr, ((self->colour_ >> 16) & 0xFF) / 255.0, ((self->colour_ >> 8) & 0xFF) / 255.0,
                         (self->colour_ & 0xFF) / 255.0);
    cairo_paint(cr);
    return TRUE;
  }
  // Any mouse button counts, and fractions are cut off, so x = 12.7 is sent as 12. GTK reports a
  // double click as an extra press event, so it fires OnClick three times.
  static gboolean Pressed(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<ColourControl*>(data);
    self->events_.Fire(2, {Variant(static_cast<std::int32_t>(event->x)), Variant(static_cast<std::int32_t>(event->y))});
    return TRUE;
  }

  std::int32_t colour_ = 0x2080E0;
  std::int32_t activations_ = 0;
  GtkWidget* widget_ = nullptr;
  qvcom::SinkList events_{kColourControlEvents};
};

const qvcom::ClassEntry kClasses[] = {
    {kColourControlClass, &qvcom::CreateComObject<ColourControl>},
};

}  // namespace
}  // namespace qvtest

QV_EXPORT_CLASS_TABLE(qvtest::kClasses)
