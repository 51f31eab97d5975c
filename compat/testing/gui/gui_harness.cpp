/*
 * Drives GTK windows over X11 from the thread that runs the main loop, so nothing on screen
 * advances unless a helper here turns that loop. PumpEvents does one burst, WaitUntil repeats it
 * until a condition holds, and Settle adds round trips to the X server and time to draw. Key
 * presses and control moves end in Settle, while the pixel readers take the screen as it is, so a
 * caller lets a change settle before reading. ControlWindow hosts a control on top of these
 * helpers.
 */
#include "compat/testing/gui/gui_harness.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <chrono>
#include <string>
#include <thread>

namespace qvtest::gui {
namespace {

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// XTEST takes key codes, not symbols, and no modifier is added here: XK_A and XK_a give the same
// key, so a capital needs GDK_SHIFT_MASK in PressKey. A symbol that the keymap lacks has code 0
// and sends nothing.
void FakeKey(KeySym sym, bool down) {
  Display* dpy = XDisplay();
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  if (code == 0) return;
  XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
  XSync(dpy, False);
}

}  // namespace

void PumpEvents() {
  // The limit lets the call return even when some source is ready again after every iteration.
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// The condition is tested after pumping and before the clock, so it runs at least once, even with
// a time-out of 0.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    PumpEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Wake up for timers and for events of the X server alike.
    GSource* tick = g_timeout_source_new(5);
    g_source_set_callback(
        tick, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(tick, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // If something else woke the loop, the tick is still attached and would fire later; destroying
    // it here leaves none behind.
    g_source_destroy(tick);
    g_source_unref(tick);
  }
}

void Settle() {
  // Handling one batch of events can send new requests or queue more drawing, hence several
  // rounds. Each lasts 20 ms or more, so a call costs at least 60 ms.
  for (int round = 0; round < 3; ++round) {
    gdk_display_sync(gdk_display_get_default());
    PumpEvents();
    // A frame of the frame clock: what was queued for drawing is drawn.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    WaitUntil([&] { return std::chrono::steady_clock::now() >= until; }, 100);
  }
  gdk_display_sync(gdk_display_get_default());
}

bool FocusWindow(GtkWidget* window) {
  gtk_window_present(GTK_WINDOW(window));
  // X refuses the focus to a window that is not viewable, so mapping has to finish first.
  if (!WaitUntil([&] {
        GdkWindow* w = gtk_widget_get_window(window);
        return w && gdk_window_is_viewable(w);
      }))
    return false;
  Settle();
  GdkDisplay* display = gdk_display_get_default();
  // The window may still vanish before the request arrives; untrapped, that X error would end the
  // program. The XSync below makes the server answer while the trap is set.
  gdk_x11_display_error_trap_push(display);
  XSetInputFocus(XDisplay(), GDK_WINDOW_XID(gtk_widget_get_window(window)), RevertToParent, CurrentTime);
  XSync(XDisplay(), False);
  gdk_x11_display_error_trap_pop_ignored(display);
  return WaitUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)); });
}

void PressKey(unsigned keyval, unsigned modifiers) {
  const struct {
    unsigned mask;
    KeySym sym;
  } held[] = {{GDK_CONTROL_MASK, XK_Control_L}, {GDK_SHIFT_MASK, XK_Shift_L}, {GDK_MOD1_MASK, XK_Alt_L}};
  for (const auto& h : held)
    if (modifiers & h.mask) FakeKey(h.sym, true);
  FakeKey(keyval, true);
  FakeKey(keyval, false);
  // Released in reverse order: Control with Shift gives Control down, Shift down, key down, key
  // up, Shift up, Control up.
  for (auto it = std::rbegin(held); it != std::rend(held); ++it)
    if (modifiers & it->mask) FakeKey(it->sym, false);
  Settle();
}

bool SaveScreen(const std::string& path) {
  Settle();
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  if (!shot) return false;
  const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return saved;
}

GtkWidget* FindDescendant(GtkWidget* widget, GType type) {
  // Subtypes match too, so asking for GTK_TYPE_BUTTON also finds a toggle button.
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* c = children; c && !found; c = c->next) found = FindDescendant(GTK_WIDGET(c->data), type);
  // Frees the list only; the widget returned still belongs to its container, and the caller gets
  // no reference.
  g_list_free(children);
  return found;
}

GtkDialog* WaitForDialog(std::string_view title, int timeoutMs) {
  GtkDialog* found = nullptr;
  WaitUntil([&] { return (found = qvgtk::FindDialogByTitle(title)) != nullptr; }, timeoutMs);
  return found;
}

bool AnswerDialog(std::string_view title, qvgtk::DialogButton button, int timeoutMs) {
  GtkDialog* dialog = WaitForDialog(title, timeoutMs);
  return dialog && qvgtk::PressDialogButton(dialog, button);
}

std::optional<Rgb> ReadScreenPixel(int x, int y) {
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
  if (!pixbuf) return std::nullopt;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  // Copied before the unref, since p points into the pixbuf.
  const Rgb rgb{p[0], p[1], p[2]};
  g_object_unref(pixbuf);
  return rgb;
}

// Goes from widget to window to screen: point (5, 5) of a widget at (10, 20) in a window at (0, 0)
// is read at (15, 25). A window lying on top gives its own colour.
std::optional<Rgb> ReadPixel(GtkWidget* widget, int x, int y) {
  if (!gtk_widget_get_mapped(widget)) return std::nullopt;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int tx = 0, ty = 0;
  if (!gtk_widget_translate_coordinates(widget, top, x, y, &tx, &ty)) return std::nullopt;
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return ReadScreenPixel(ox + tx, oy + ty);
}

ControlWindow::ControlWindow(qvcom::IWindowedControl* control, const qvcom::ControlRect& rect, int width, int height)
    : control_(control) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // This reference keeps window_ valid until the destructor, even if a test destroys the window
  // earlier.
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), "Control");
  gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  gtk_window_move(GTK_WINDOW(window_), 0, 0);
  fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  void* widget = nullptr;
  // When there is no control or it gives no widget, the empty window is still shown and Active()
  // is false.
  if (control_ && qvcom::Succeeded(control_->ActivateWidget(&widget)) && widget) {
    widget_ = GTK_WIDGET(widget);
    gtk_fixed_put(GTK_FIXED(fixed_), widget_, rect.x, rect.y);
    gtk_widget_set_size_request(widget_, rect.width, rect.height);
    control_->SetWidgetRect(rect);
  }
  gtk_widget_show_all(window_);
  WaitUntil([&] { return gtk_widget_get_mapped(window_); });
  Settle();
}

ControlWindow::~ControlWindow() {
  if (widget_) {
    // The control lets go while its widget still exists, because it may have signal handlers to
    // disconnect from it.
    control_->DeactivateWidget();
    gtk_widget_destroy(widget_);
  }
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  PumpEvents();
}

void ControlWindow::Move(const qvcom::ControlRect& rect) {
  if (!widget_) return;
  gtk_fixed_move(GTK_FIXED(fixed_), widget_, rect.x, rect.y);
  gtk_widget_set_size_request(widget_, rect.width, rect.height);
  control_->SetWidgetRect(rect);
  Settle();
}

bool ControlWindow::Focus() {
  // The window must be active first, or the widget focused inside it would get no keys.
  if (!FocusWindow(window_)) return false;
  if (widget_) control_->FocusWidget();
  PumpEvents();
  return true;
}

}  // namespace qvtest::gui
