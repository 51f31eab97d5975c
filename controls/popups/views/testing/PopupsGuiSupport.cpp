/*
 * Lets GUI tests act on popups while the call that opened them is still blocking. Actions wait in
 * main loop timers until their condition holds, so the nested loop of a modal dialog runs them.
 * Pointer input goes through the X server with XTEST, at screen positions worked out from the
 * widget's allocation and its window's origin. The fixture collects notices, hosts controls, and
 * fails a test that leaves a dialog open.
 */
#include "controls/popups/views/testing/PopupsGuiSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <memory>

#include "compat/testing/component_library.h"

namespace qvtest::gui {
namespace {

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// Lives on the heap, since When returns long before the timer calls it; the timer deletes it after
// acting.
struct Pending {
  std::function<bool()> ready;
  std::function<void()> act;
};

}  // namespace

void When(std::function<bool()> ready, std::function<void()> act) {
  g_timeout_add(
      15,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        // Asked again every 15 ms. A condition that never holds keeps the timer alive beyond the
        // test.
        if (!pending->ready()) return G_SOURCE_CONTINUE;
        pending->act();
        delete pending;
        return G_SOURCE_REMOVE;
      },
      new Pending{std::move(ready), std::move(act)});
}

void WhenDialog(std::string title, std::function<void(GtkDialog*)> act) {
  // The condition and the action are separate function objects, so the dialog found by one reaches
  // the other through shared storage.
  auto found = std::make_shared<GtkDialog*>(nullptr);
  When(
      [title, found] {
        *found = qvgtk::FindDialogByTitle(title);
        return *found && gtk_widget_get_mapped(GTK_WIDGET(*found));
      },
      [found, act] {
        Settle();
        act(*found);
      });
}

// Searches level by level: children join the back of the queue and the front is taken next, so a
// match near the root wins over a deeper one. The root itself counts.
GtkWidget* FindWidget(GtkWidget* root, GType type, int skip) {
  std::vector<GtkWidget*> pending{root};
  while (!pending.empty()) {
    GtkWidget* widget = pending.front();
    pending.erase(pending.begin());
    // skip drops only on a widget of the type. With skip 1 the first match lowers it to 0 and is
    // passed over, and the second is returned.
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && skip-- == 0) return widget;
    if (GTK_IS_CONTAINER(widget)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* c = children; c; c = c->next) pending.push_back(GTK_WIDGET(c->data));
      g_list_free(children);
    }
  }
  return nullptr;
}

GtkWidget* ResponseButton(GtkDialog* dialog, int response) {
  return gtk_dialog_get_widget_for_response(dialog, response);
}

// The top-level must be realised, as its GdkWindow gives the position.
GdkPoint TopLevelOrigin(GtkWidget* widget) {
  GdkPoint origin{};
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(widget)), &origin.x, &origin.y);
  return origin;
}

void MovePointerTo(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GtkAllocation size;
  gtk_widget_get_allocation(widget, &size);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, top, size.width / 2, size.height / 2, &x, &y);
  const GdkPoint origin = TopLevelOrigin(widget);
  // A window at 100, 50 with an 80 by 30 widget at 20, 10 puts the pointer at 160, 75: origin,
  // plus offset, plus half the size.
  XTestFakeMotionEvent(XDisplay(), -1, origin.x + x, origin.y + y, CurrentTime);
  XSync(XDisplay(), False);
  Settle();
}

void PressPointer(int button) {
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(button), True, CurrentTime);
  // Waits until the server has taken the event; the widgets react only when the main loop runs
  // again.
  XSync(XDisplay(), False);
}

void ReleasePointer(int button) {
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(button), False, CurrentTime);
  XSync(XDisplay(), False);
}

void Click(GtkWidget* widget, int button) {
  MovePointerTo(widget);
  PressPointer(button);
  ReleasePointer(button);
}

void PopupsGuiTest::SetUp() {
  ASSERT_TRUE(qvtest::LoadComponent(QV_POPUPS));
  previous_ = qvcom::SetNoticeSink(
      [this](std::u16string_view caption, std::u16string_view text) { notices_.emplace_back(caption, text); });
}

void PopupsGuiTest::TearDown() {
  // The control goes while notices are still collected. The sink holds this fixture's address, so
  // the previous one must be back before the fixture ends.
  controlWindow_.reset();
  qvcom::SetNoticeSink(previous_);
  PumpEvents();
  // Nothing of a test may stay on the screen for the next one.
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && GTK_IS_DIALOG(w->data))
      ADD_FAILURE() << "left open: " << gtk_window_get_title(GTK_WINDOW(w->data));
  g_list_free(windows);
}

GtkWidget* PopupsGuiTest::ShowControl(qvcom::IUnknown* control, const qvcom::ControlRect& rect) {
  // Closes the window of an earlier call first, so two hosted controls never overlap.
  controlWindow_.reset();
  qvcom::ComPtr<qvcom::IWindowedControl> windowed;
  EXPECT_EQ(control->QueryInterface(qvcom::IWindowedControl::iid, windowed.PutVoid()), qvcom::S_OK);
  if (!windowed) return nullptr;
  controlWindow_ = std::make_unique<ControlWindow>(windowed.Get(), rect);
  EXPECT_TRUE(controlWindow_->Active());
  EXPECT_TRUE(controlWindow_->Focus());
  return controlWindow_->Widget();
}

// A failed connection marks the test as failed but still returns the log, which then stays empty.
qvcom::ComPtr<EventLog> PopupsGuiTest::Listen(qvcom::IUnknown* source, const qvcom::IID& events) {
  auto log = qvcom::MakeObject<EventLog>();
  std::uint32_t cookie = 0;
  EXPECT_EQ(qvcom::ConnectSink(source, events, log.Get(), &cookie), qvcom::S_OK);
  return log;
}

}  // namespace qvtest::gui
