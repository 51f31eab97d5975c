/*
 * Shows a progress window that runs no loop of its own: it returns at once, and the owner of the
 * object updates text and position while the program works. Cancelling merely notifies the events
 * object and leaves the window up. Its destruction, by Enter or along with its owner window, is
 * reported as a separate event. Either callback may delete the object, so the handlers touch
 * nothing of it afterwards.
 */
#include "controls/popups/views/qvlGtkProgress.h"

#include "compat/gtk/dialog_buttons.h"
#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

class GtkProgress final : public qvlpopups::ProgressWindow {
 public:
  GtkProgress(const qvlpopups::ProgressRequest& request, qvlpopups::ProgressEvents& events) : events_(events) {
    dialog_ = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog_), Utf8(request.caption).c_str());
    gtk_window_set_resizable(GTK_WINDOW(dialog_), FALSE);
    if (GtkWindow* owner = WindowOfHandle(request.owner)) {
      // Tied to the owner, the window stays above it and is destroyed with it, which arrives in
      // OnDestroy. Without an owner it stands alone.
      gtk_window_set_transient_for(GTK_WINDOW(dialog_), owner);
      gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog_), TRUE);
    }
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog_));
    gtk_box_set_spacing(GTK_BOX(content), 8);
    text_ = gtk_label_new("");
    gtk_label_set_justify(GTK_LABEL(text_), GTK_JUSTIFY_CENTER);
    gtk_box_pack_start(GTK_BOX(content), text_, FALSE, FALSE, 4);
    bar_ = gtk_progress_bar_new();
    gtk_widget_set_size_request(bar_, 360, -1);
    gtk_box_pack_start(GTK_BOX(content), bar_, FALSE, FALSE, 4);
    GtkWidget* cancel = gtk_dialog_add_button(GTK_DIALOG(dialog_), "Cancel", qvgtk::kButtonCancel);
    gtk_widget_set_halign(gtk_widget_get_parent(cancel), GTK_ALIGN_CENTER);

    // Enter ends the dialog silently, before the focused Cancel button can act on it.
    g_signal_connect(dialog_, "key-press-event", G_CALLBACK(&OnKey), this);
    // Cancel, Esc and the close box: OnCancel, and the dialog stays.
    g_signal_connect(dialog_, "response", G_CALLBACK(&OnResponse), this);
    // GtkDialog's own handler has by then turned the close request into a response; TRUE stops the
    // default that would destroy the window.
    g_signal_connect(dialog_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }),
                     nullptr);
    // Ended by Enter or with its owner.
    g_signal_connect(dialog_, "destroy", G_CALLBACK(&OnDestroy), this);

    // Focus and position are set before the window is shown, since they concern its first
    // appearance.
    gtk_window_set_focus_on_map(GTK_WINDOW(dialog_), FALSE);
    gtk_window_move(GTK_WINDOW(dialog_), request.x, request.y);
    gtk_widget_show_all(dialog_);
    gtk_widget_queue_draw(dialog_);
  }
  ~GtkProgress() override {
    // Null means GTK has already destroyed the window. Otherwise the handlers are removed first,
    // so deleting the object from the program does not send OnProgressGone.
    if (!dialog_) return;
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
  }

  void SetText(std::u16string_view text) override { gtk_label_set_text(GTK_LABEL(text_), Utf8(text).c_str()); }
  std::u16string Text() const override { return Utf16(gtk_label_get_text(GTK_LABEL(text_))); }
  // Dividing by 100.0 keeps the fraction: 25 gives 0.25, where whole-number division would give 0
  // for everything from 1 to 99.
  void SetPosition(int percent) override { gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), percent / 100.0); }

 private:
  static gboolean OnKey(GtkWidget* widget, GdkEventKey* key, gpointer self) {
    if (key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter && key->keyval != GDK_KEY_ISO_Enter)
      return FALSE;
    // The object may be gone when this returns, so self must not be used after it.
    gtk_widget_destroy(widget);  // OnDestroy tells the object
    return TRUE;
  }
  static void OnResponse(GtkDialog*, int response, gpointer self) {
    if (response == qvgtk::kButtonCancel || response == GTK_RESPONSE_DELETE_EVENT)
      static_cast<GtkProgress*>(self)->events_.OnProgressCancel();  // may delete self
  }
  static void OnDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkProgress*>(data);
    g_signal_handlers_disconnect_by_data(self->dialog_, self);
    // Cleared before the event, because the destructor it leads to would otherwise destroy the
    // window a second time.
    self->dialog_ = nullptr;
    self->events_.OnProgressGone();  // deletes self
  }

  qvlpopups::ProgressEvents& events_;
  // No reference is held: GTK owns the top-level window, and the pointer is good until OnDestroy
  // clears it. The label and the bar below live just as long.
  GtkWidget* dialog_ = nullptr;
  GtkWidget* text_ = nullptr;
  GtkWidget* bar_ = nullptr;
};

}  // namespace

std::unique_ptr<qvlpopups::ProgressWindow> ShowProgressWindow(const qvlpopups::ProgressRequest& request,
                                                              qvlpopups::ProgressEvents& events) {
  return std::make_unique<GtkProgress>(request, events);
}

}  // namespace qvlviews
