/*
 * Asks for a name, and optionally a format, in a modal dialog with a nested loop. Buttons, Enter,
 * Esc and the program's Command() all become one response signal, forwarded as an OK or Cancel
 * event. The events object reads the fields through the pointer the caller supplied, and the loop
 * goes on until Close() is called, so an answer can be turned down by simply not closing.
 */
#include "controls/popups/views/qvlGtkPrompts.h"

#include "compat/gtk/dialog_buttons.h"
#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

class GtkPrompt final : public qvlpopups::PromptWindow {
 public:
  GtkPrompt(const qvlpopups::PromptRequest& request, qvlpopups::PromptEvents& events) : events_(events) {
    dialog_ = gtk_dialog_new();
    // The destructor gives this reference back; until then the dialog object stays valid even if
    // GTK destroys the window first.
    g_object_ref_sink(dialog_);
    gtk_window_set_title(GTK_WINDOW(dialog_), Utf8(request.title).c_str());
    gtk_window_set_resizable(GTK_WINDOW(dialog_), FALSE);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 6);
    // The name takes the next free row: row 1 below a format list in row 0, or row 0 when there is
    // no list.
    int row = 0;
    if (request.withFormats) {
      formats_ = gtk_combo_box_text_new();
      for (const std::u16string& format : request.formats)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(formats_), Utf8(format).c_str());
      gtk_combo_box_set_active(GTK_COMBO_BOX(formats_), request.selectedFormat);
      gtk_widget_set_sensitive(formats_, request.formatsEnabled);
      AddRow(grid, row++, request.formatLabel, formats_);
    }
    entry_ = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry_), Utf8(request.name).c_str());
    // Works together with the default response set below: Enter in the entry activates the default
    // button, which is OK.
    gtk_entry_set_activates_default(GTK_ENTRY(entry_), TRUE);
    gtk_entry_set_width_chars(GTK_ENTRY(entry_), 40);
    AddRow(grid, row, request.nameLabel, entry_);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog_))), grid, TRUE, TRUE, 0);
    gtk_dialog_add_button(GTK_DIALOG(dialog_), MnemonicUtf8(request.okCaption).c_str(), qvgtk::kButtonOk);
    gtk_dialog_add_button(GTK_DIALOG(dialog_), MnemonicUtf8(request.cancelCaption).c_str(), qvgtk::kButtonCancel);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), qvgtk::kButtonOk);
    gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(dialog_)));
    g_signal_connect(dialog_, "response", G_CALLBACK(&OnResponse), this);
  }
  ~GtkPrompt() {
    // Cut off before the destroy, so that no response reaches an object being torn down.
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
    g_object_unref(dialog_);
  }

  void Run(qvlpopups::PromptWindow** open) {
    ShowModal(dialog_, ActiveWindow());
    // Under GTK's default settings focusing an entry selects its text, so typing replaces the
    // suggested name.
    gtk_widget_grab_focus(entry_);
    *open = this;
    open_ = open;
    loop_.Run();
  }

  std::u16string Name() const override { return Utf16(gtk_entry_get_text(GTK_ENTRY(entry_))); }
  void SetName(std::u16string_view name) override { gtk_entry_set_text(GTK_ENTRY(entry_), Utf8(name).c_str()); }
  // -1 has two meanings: the prompt has no format list, or the list has nothing selected.
  int SelectedFormat() const override { return formats_ ? gtk_combo_box_get_active(GTK_COMBO_BOX(formats_)) : -1; }
  void SelectFormat(int index) override {
    // The name prompt has no list, and there the call does nothing. An index of -1 clears the
    // selection.
    if (formats_) gtk_combo_box_set_active(GTK_COMBO_BOX(formats_), index);
  }
  // Takes the same path as a click, so the events object is told before this returns, unless the
  // prompt is already closing.
  void Command(qvlpopups::DialogCommand command) override {
    gtk_dialog_response(GTK_DIALOG(dialog_),
                        command == qvlpopups::DialogCommand::kOk ? qvgtk::kButtonOk : qvgtk::kButtonCancel);
  }
  // Clears the caller's pointer, hides the window and ends the loop. The prompt object stays alive
  // until RunPromptDialog returns, so an event handler may call this and still return through it.
  void Close() override {
    if (open_) *open_ = nullptr;
    open_ = nullptr;
    gtk_widget_hide(dialog_);
    loop_.Quit();
  }

 private:
  // The label takes column 0 and the field column 1; the field alone expands, so spare width goes
  // to it.
  static void AddRow(GtkWidget* grid, int row, const std::u16string& label, GtkWidget* field) {
    GtkWidget* text = gtk_label_new(Utf8(label).c_str());
    gtk_widget_set_halign(text, GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(grid), text, 0, row, 1, 1);
    gtk_widget_set_hexpand(field, TRUE);
    gtk_grid_attach(GTK_GRID(grid), field, 1, row, 1, 1);
  }
  static void OnResponse(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<GtkPrompt*>(data);
    // Once the loop has been told to end, further responses are dropped instead of being sent as
    // new commands.
    if (self->loop_.Done()) return;
    self->events_.OnPromptCommand(response == qvgtk::kButtonOk ? qvlpopups::DialogCommand::kOk
                                                               : qvlpopups::DialogCommand::kCancel);
  }

  qvlpopups::PromptEvents& events_;
  GtkWidget* dialog_ = nullptr;
  GtkWidget* entry_ = nullptr;
  // Stays null unless the request asks for formats; the format methods test it before use.
  GtkWidget* formats_ = nullptr;
  qvlpopups::PromptWindow** open_ = nullptr;
  ModalLoop loop_;
};

}  // namespace

void RunPromptDialog(const qvlpopups::PromptRequest& request, qvlpopups::PromptEvents& events,
                     qvlpopups::PromptWindow** open) {
  // The prompt lives on this stack frame, so the caller's pointer is cleared before it goes out of
  // scope, even if Close() was not what ended the loop.
  GtkPrompt prompt(request, events);
  prompt.Run(open);
  *open = nullptr;
}

}  // namespace qvlviews
