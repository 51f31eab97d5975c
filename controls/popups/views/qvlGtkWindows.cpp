/*
 * Converts texts between UTF-16 and GTK's UTF-8, finds top-level windows of the process by a
 * condition, and shows dialogs modally for the popup views.
 */
#include "controls/popups/views/qvlGtkWindows.h"

#include "compat/gtk/window_handles.h"
#include "compat/text/unicode.h"
#include "controls/common/menu_items.h"

namespace qvlviews {

std::string Utf8(std::u16string_view text) { return qvtext::Utf16ToUtf8(text); }

// A null text, as GTK returns for an unset one, becomes an empty string.
std::u16string Utf16(const char* text) { return qvtext::Utf8ToUtf16(text ? text : ""); }

std::string MnemonicUtf8(std::u16string_view caption) { return Utf8(qvctl::MnemonicText(caption)); }

GtkWindow* WindowOfHandle(qvlpopups::WindowHandle handle) { return qvgtk::OwnerWindowOfHandle(handle); }

namespace {

// Returns the first visible window that matches, or null. The pointer is borrowed: only the list
// is freed here.
template <class Match>
GtkWindow* FindTopLevel(Match match) {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w && !found; w = w->next)
    if (GTK_IS_WINDOW(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) && match(GTK_WINDOW(w->data)))
      found = GTK_WINDOW(w->data);
  g_list_free(windows);
  return found;
}

}  // namespace

GtkWindow* ActiveWindow() {
  return FindTopLevel([](GtkWindow* window) { return gtk_window_is_active(window); });
}

GtkWindow* HostMainWindow() {
  return FindTopLevel([](GtkWindow* window) {
    const char* role = gtk_window_get_role(window);
    // A window without a role gives null, which must not reach string_view.
    return role && std::string_view(role) == "IEFrame";
  });
}

void ShowModal(GtkWidget* dialog, GtkWindow* owner) {
  if (owner) gtk_window_set_transient_for(GTK_WINDOW(dialog), owner);
  gtk_window_set_position(GTK_WINDOW(dialog), owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // GtkDialog's own handler has already sent its response by then; returning TRUE only stops the
  // default destruction.
  g_signal_connect(dialog, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace qvlviews
