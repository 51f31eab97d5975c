#pragma once
// Window handles: the 32-bit numbers by which pages and controls name the
// program's windows (GetHWND, ParentHWND). One table per process, in this
// library, so every control resolves the numbers the shell handed out.
#include <cstdint>

#include <gtk/gtk.h>

namespace qvgtk {

// The window's number, given on first asking and kept while the widget
// lives; never 0. Null gives 0.
std::uint32_t WindowHandleOf(GtkWidget* widget);
// The widget of a number; null for 0, an unknown number or a widget that
// has been destroyed since.
GtkWidget* WidgetOfWindowHandle(std::uint32_t handle);
// The top-level window of a number (the widget's own toplevel), for use as
// the owner of a dialog; null when there is none.
GtkWindow* OwnerWindowOfHandle(std::uint32_t handle);

}  // namespace qvgtk
