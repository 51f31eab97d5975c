#pragma once
// The GUI test harness: what every GUI test of the system uses. A test
// program linked with it (qv_add_test(... GUI ...)) gets a main of its own
// that isolates the environment (test_environment.h), starts its own Xvfb
// (xvfb_server.h), initialises GTK, and fails a test that runs longer than
// its guard time instead of hanging. The helpers below drive windows as a
// person would: keys through XTEST to the window that has the input focus,
// dialogs found by title and answered by the dialog-button mapping, pixels
// read back from the screen, and a plain window that hosts a control
// through the windowed-control interface.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "compat/gtk/dialog_buttons.h"
#include "compat/object/windowed_control.h"

namespace qvtest::gui {

// Runs what the main loop has ready, without waiting.
void PumpEvents();
// Runs the main loop until `done` holds or `timeoutMs` passed; false then.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Lets the X server and GTK catch up: pending events handled, requests
// answered, windows drawn.
void Settle();

// Gives `window` (a top-level) the input focus, as a window manager would
// on a click; Xvfb runs none. False when it does not become active.
bool FocusWindow(GtkWidget* window);
// Presses and releases a key through XTEST with the modifiers held around
// it (GDK_CONTROL_MASK, GDK_SHIFT_MASK, GDK_MOD1_MASK for Alt). `keyval` is
// the unshifted key (GDK_KEY_n, GDK_KEY_F5). The key reaches whatever has
// the focus; call FocusWindow first.
void PressKey(unsigned keyval, unsigned modifiers = 0);

// The whole screen saved as a PNG file at `path`, for a person to look at
// what a test saw; false when it cannot be read or written.
bool SaveScreen(const std::string& path);

// The first widget of the type in the widget's tree (the widget itself
// included, children in order, depth first); null when none.
GtkWidget* FindDescendant(GtkWidget* widget, GType type);

// A dialog of the process by exact title, waited for up to `timeoutMs`.
GtkDialog* WaitForDialog(std::string_view title, int timeoutMs = 5000);
// Presses its button by the mapping (1 OK ... 7 No); false when it has none.
bool AnswerDialog(std::string_view title, qvgtk::DialogButton button, int timeoutMs = 5000);

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// The colour on screen at (x, y) of the widget's own area; nothing when the
// widget is not shown or the point lies outside its window.
std::optional<Rgb> ReadPixel(GtkWidget* widget, int x, int y);
// The same for a point of the screen (root window coordinates).
std::optional<Rgb> ReadScreenPixel(int x, int y);

// A plain top-level window that hosts one control through the
// windowed-control interface, as the browser host does in a page: the
// control's widget at `rect` inside the window's client area.
class ControlWindow {
 public:
  ControlWindow(qvcom::IWindowedControl* control, const qvcom::ControlRect& rect, int width = 480, int height = 360);
  ~ControlWindow();
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  // False when the control gave no widget.
  bool Active() const { return widget_ != nullptr; }
  GtkWidget* Window() const { return window_; }
  GtkWidget* Widget() const { return widget_; }
  // Places the widget anew and tells the control.
  void Move(const qvcom::ControlRect& rect);
  // Focuses the window and passes the focus on to the control.
  bool Focus();

 private:
  qvcom::ComPtr<qvcom::IWindowedControl> control_;
  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  GtkWidget* widget_ = nullptr;
};

}  // namespace qvtest::gui
