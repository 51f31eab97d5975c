/*
 * Gives widgets numbers and finds them again through a mutex-guarded table. The number is also
 * stored on the widget, so asking again skips the table. A weak reference removes the entry when
 * the widget goes, so the table never keeps a widget alive.
 */
#include "compat/gtk/window_handles.h"

#include <mutex>
#include <unordered_map>

namespace qvgtk {
namespace {

constexpr char kHandleKey[] = "qv-window-handle";

struct Table {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, GtkWidget*> widgets;
  std::uint32_t next = 1;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every widget's finalisation
  return *table;
}

void Forget(gpointer data, GObject*) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.widgets.erase(static_cast<std::uint32_t>(GPOINTER_TO_UINT(data)));
}

}  // namespace

std::uint32_t WindowHandleOf(GtkWidget* widget) {
  if (!widget) return 0;
  if (const gpointer known = g_object_get_data(G_OBJECT(widget), kHandleKey))
    return static_cast<std::uint32_t>(GPOINTER_TO_UINT(known));
  Table& table = TheTable();
  std::uint32_t handle = 0;
  {
    std::lock_guard lock(table.mutex);
    // After 0xFFFFFFFF the counter wraps to 0, so 0 and numbers still in use are skipped.
    do {
      handle = table.next++;
    } while (handle == 0 || table.widgets.count(handle));
    table.widgets.emplace(handle, widget);
  }
  g_object_set_data(G_OBJECT(widget), kHandleKey, GUINT_TO_POINTER(handle));
  g_object_weak_ref(G_OBJECT(widget), &Forget, GUINT_TO_POINTER(handle));
  return handle;
}

GtkWidget* WidgetOfWindowHandle(std::uint32_t handle) {
  if (handle == 0) return nullptr;
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto it = table.widgets.find(handle);
  if (it == table.widgets.end()) return nullptr;
  // A destroyed widget may still be referenced somewhere; it names no window.
  if (gtk_widget_in_destruction(it->second)) return nullptr;
  return it->second;
}

GtkWindow* OwnerWindowOfHandle(std::uint32_t handle) {
  GtkWidget* widget = WidgetOfWindowHandle(handle);
  if (!widget) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // For a widget not inside any window, GTK returns the topmost ancestor or the widget itself,
  // hence the type check.
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

}  // namespace qvgtk
