#pragma once
// Pointer events for the preview's GUI tests, made as GDK delivers them to a
// widget's own window: the Parts have no test hooks for the mouse, so the
// tests drive the view as a person's mouse would. And what keeps the leak
// check of those programs meaningful.
#include <dlfcn.h>

#include <gtk/gtk.h>

namespace qvtest::gui {

// GDK sets up Mesa's GLX when it opens the display. Loading a library that
// needs libGL as well (the transformer) changes the order in which the
// libraries are finalised at exit, and GLX's vendor library is then unloaded
// before the leak check runs, so that what it keeps for the display looks
// lost. Kept loaded, it stays reachable.
[[maybe_unused]] inline void* const kGlxVendorKept = ::dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);

inline GdkEvent* NewPointerEvent(GtkWidget* widget, GdkEventType type) {
  GdkEvent* event = gdk_event_new(type);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->any.send_event = TRUE;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  return event;
}

inline void DeliverEvent(GdkEvent* event) {
  gtk_main_do_event(event);
  gdk_event_free(event);
}

inline void Button(GtkWidget* widget, GdkEventType type, guint button, double x, double y, guint state) {
  GdkEvent* event = NewPointerEvent(widget, type);
  event->button.time = GDK_CURRENT_TIME;
  event->button.button = button;
  event->button.x = x;
  event->button.y = y;
  event->button.state = state;
  DeliverEvent(event);
}

inline void Motion(GtkWidget* widget, double x, double y, guint state) {
  GdkEvent* event = NewPointerEvent(widget, GDK_MOTION_NOTIFY);
  event->motion.time = GDK_CURRENT_TIME;
  event->motion.x = x;
  event->motion.y = y;
  event->motion.state = state;
  DeliverEvent(event);
}

inline void Scroll(GtkWidget* widget, GdkScrollDirection direction, double x, double y) {
  GdkEvent* event = NewPointerEvent(widget, GDK_SCROLL);
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.direction = direction;
  event->scroll.x = x;
  event->scroll.y = y;
  DeliverEvent(event);
}

// A middle-button drag from (x0, y) to (x1, y) in steps of 10 pixels.
inline void MiddleDrag(GtkWidget* widget, int x0, int x1, int y) {
  Button(widget, GDK_BUTTON_PRESS, 2, x0, y, 0);
  const int step = x1 >= x0 ? 10 : -10;
  for (int x = x0 + step; step > 0 ? x <= x1 : x >= x1; x += step) Motion(widget, x, y, GDK_BUTTON2_MASK);
  Button(widget, GDK_BUTTON_RELEASE, 2, x1, y, GDK_BUTTON2_MASK);
}

}  // namespace qvtest::gui
