/*
 * Shows a modal text dialog built from an EditorRequest and blocks in a nested loop until it is
 * closed. The buttons, Esc and the program's own Command() all meet in the dialog's response
 * signal, which is passed on as an OK or Cancel event. That answer does not end the loop by
 * itself; Close() does. While the loop runs, the caller's pointer leads to the window, so an event
 * handler can read the text and then close it. The right button opens an edit menu that acts on
 * the same source buffer.
 */
#include "controls/popups/views/qvlGtkEditor.h"

#include <gtksourceview/gtksource.h>

#include <vector>

#include "compat/gtk/dialog_buttons.h"
#include "controls/common/menu_builder.h"
#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

// One row of the context menu. Rows appear in array order, and the id is both what the menu hands
// back and what Enabled() and Perform() switch on.
struct EditMenuEntry {
  std::int32_t id;  // 0: separator
  const char16_t* text;
};

// The shortcut texts are shown only: the source view handles its own keys.
constexpr EditMenuEntry kEditMenu[] = {
    {kEditUndo, u"Undo\tCtrl+Z"},
    {0, u""},
    {kEditCut, u"Cut\tCtrl+X"},
    {kEditCopy, u"Copy\tCtrl+C"},
    {kEditPaste, u"Paste\tCtrl+V"},
    {kEditDelete, u"Delete\tDelete"},
    {0, u""},
    {kEditSelectAll, u"Select All\tCtrl+A"},
};

class GtkEditor final : public qvlpopups::EditorWindow {
 public:
  GtkEditor(const qvlpopups::EditorRequest& request, qvlpopups::EditorEvents& events) : events_(events) {
    dialog_ = gtk_dialog_new();
    // This reference keeps the dialog object valid until the destructor lets go of it, even if GTK
    // destroys the window earlier.
    g_object_ref_sink(dialog_);
    gtk_window_set_title(GTK_WINDOW(dialog_), Utf8(request.title).c_str());
    buffer_ = gtk_source_buffer_new(nullptr);
    gtk_source_buffer_set_highlight_syntax(buffer_, FALSE);
    view_ = gtk_source_view_new_with_buffer(buffer_);
    g_object_unref(buffer_);  // the view holds it
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view_), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view_), !request.readOnly);
    SetText(request.text);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_widget_set_size_request(scrolled, 345, 145);
    gtk_container_add(GTK_CONTAINER(scrolled), view_);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog_));
    gtk_box_pack_start(GTK_BOX(content), scrolled, TRUE, TRUE, 0);

    GtkWidget* ok =
        gtk_dialog_add_button(GTK_DIALOG(dialog_), MnemonicUtf8(request.okCaption).c_str(), qvgtk::kButtonOk);
    gtk_dialog_add_button(GTK_DIALOG(dialog_), MnemonicUtf8(request.cancelCaption).c_str(), qvgtk::kButtonCancel);
    autosave_ = gtk_check_button_new_with_mnemonic(MnemonicUtf8(request.autosaveCaption).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(autosave_), request.autosave);
    // The button box is reached as the parent of OK; the secondary flag then sets the Autosave box
    // apart from the buttons, at the other end.
    GtkWidget* buttons = gtk_widget_get_parent(ok);
    gtk_container_add(GTK_CONTAINER(buttons), autosave_);
    gtk_button_box_set_child_secondary(GTK_BUTTON_BOX(buttons), autosave_, TRUE);
    gtk_widget_show_all(content);
    gtk_widget_show_all(buttons);
    // Must follow show_all, which would make both widgets visible again. Read-only text hides OK,
    // and a request without Autosave hides the box.
    gtk_widget_set_visible(ok, !request.readOnly);
    gtk_widget_set_visible(autosave_, request.showAutosave);

    // Connected after the widgets have their starting state; otherwise ticking the Autosave box
    // above would be reported as a click.
    g_signal_connect(dialog_, "response", G_CALLBACK(&OnResponse), this);
    g_signal_connect(autosave_, "toggled", G_CALLBACK(&OnAutosave), this);
    // The edit menu on the right button; the view's own menu never shows.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(&OnButtonPress), this);
    g_signal_connect(view_, "popup-menu", G_CALLBACK(+[](GtkWidget*, gpointer) { return TRUE; }), nullptr);
  }
  ~GtkEditor() {
    // The handlers go first, because destroying widgets can still emit signals and these would
    // reach an object being torn down. The popup-menu handler carries no pointer to this object
    // and goes with the view.
    g_signal_handlers_disconnect_by_data(dialog_, this);
    g_signal_handlers_disconnect_by_data(autosave_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(dialog_);
    g_object_unref(dialog_);
  }

  void Run(qvlpopups::EditorWindow** open) {
    ShowModal(dialog_, ActiveWindow());
    gtk_widget_grab_focus(view_);
    *open = this;
    // Remembered so that Close() can clear the caller's pointer while the loop is still unwinding.
    open_ = open;
    loop_.Run();
  }

  void SetTitle(std::u16string_view title) override { gtk_window_set_title(GTK_WINDOW(dialog_), Utf8(title).c_str()); }
  void SetText(std::u16string_view text) override {
    // The kept text is no step to undo: Undo never empties the editor.
    gtk_source_buffer_begin_not_undoable_action(buffer_);
    // GTK wants the length in UTF-8 bytes, not in UTF-16 units: "é" is one unit but two bytes, so
    // the size is taken from the converted string.
    const std::string utf8 = Utf8(text);
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(buffer_), utf8.data(), static_cast<int>(utf8.size()));
    gtk_source_buffer_end_not_undoable_action(buffer_);
  }
  std::u16string Text() const override {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(GTK_TEXT_BUFFER(buffer_), &start, &end);
    // TRUE includes text hidden by tags. The result is a copy the caller must free, hence the
    // g_free once it is converted.
    gchar* text = gtk_text_buffer_get_text(GTK_TEXT_BUFFER(buffer_), &start, &end, TRUE);
    std::u16string out = Utf16(text);
    g_free(text);
    return out;
  }
  // Emits the same signal as a button click, so OnResponse runs before this returns. It does not
  // depend on the button being visible.
  void Command(qvlpopups::DialogCommand command) override {
    gtk_dialog_response(GTK_DIALOG(dialog_),
                        command == qvlpopups::DialogCommand::kOk ? qvgtk::kButtonOk : qvgtk::kButtonCancel);
  }
  // Lets the caller's pointer go before ending the loop; the object itself lives until
  // RunEditorDialog returns. On a second call open_ is already null and the pointer is left alone.
  void Close() override {
    if (open_) *open_ = nullptr;
    open_ = nullptr;
    gtk_widget_hide(dialog_);
    loop_.Quit();
  }

 private:
  static void OnResponse(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<GtkEditor*>(data);
    // A response that comes after the loop was told to end is dropped, so the events object is not
    // asked again about a closed editor.
    if (self->loop_.Done()) return;
    // OK is a real button only; everything else (Cancel, Esc, the close box) cancels.
    self->events_.OnEditorCommand(response == qvgtk::kButtonOk ? qvlpopups::DialogCommand::kOk
                                                               : qvlpopups::DialogCommand::kCancel);
  }
  static void OnAutosave(GtkToggleButton* box, gpointer data) {
    static_cast<GtkEditor*>(data)->events_.OnAutosaveClicked(gtk_toggle_button_get_active(box));
  }
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* press, gpointer data) {
    // GDK reports double and triple clicks as extra events with types of their own; taking plain
    // presses alone opens one menu per press.
    if (press->type != GDK_BUTTON_PRESS || press->button != GDK_BUTTON_SECONDARY) return FALSE;
    static_cast<GtkEditor*>(data)->RunContextMenu(reinterpret_cast<GdkEvent*>(press));
    return TRUE;  // the press does not reach the view
  }

  // Asked for each command while the menu is being built. Cut and Delete look at the selection
  // alone, also in read-only text, where it is Perform() that leaves the text as it is.
  bool Enabled(std::int32_t id) const {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(buffer_);
    switch (id) {
      case kEditUndo: return gtk_source_buffer_can_undo(buffer_);
      case kEditCut:
      case kEditCopy:
      case kEditDelete: return gtk_text_buffer_get_has_selection(buffer);
      case kEditPaste:
        // This wait runs the main loop until the clipboard's owner answers, so other events can be
        // handled while the menu is still being built.
        return gtk_clipboard_wait_is_text_available(gtk_widget_get_clipboard(view_, GDK_SELECTION_CLIPBOARD));
      case kEditSelectAll: return gtk_text_buffer_get_char_count(buffer) > 0;
      default: return false;
    }
  }

  void Perform(std::int32_t id) {
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(buffer_);
    switch (id) {
      case kEditUndo: gtk_source_buffer_undo(buffer_); break;
      case kEditCut: g_signal_emit_by_name(view_, "cut-clipboard"); break;
      case kEditCopy: g_signal_emit_by_name(view_, "copy-clipboard"); break;
      case kEditPaste: g_signal_emit_by_name(view_, "paste-clipboard"); break;
      case kEditDelete:
        // Passing the view's editable flag makes Delete remove nothing from read-only text.
        gtk_text_buffer_delete_selection(buffer, TRUE, gtk_text_view_get_editable(GTK_TEXT_VIEW(view_)));
        break;
      case kEditSelectAll: {
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gtk_text_buffer_select_range(buffer, &start, &end);
        break;
      }
      default: break;
    }
  }

  // Builds a fresh menu per press, so the enabled states are current. With "abc" typed into an
  // empty editor and nothing selected, Cut, Copy and Delete are grey, while Undo and Select All (3
  // characters > 0) are enabled; choosing Select All yields 32777, and Perform() selects offsets 0
  // to 3.
  void RunContextMenu(GdkEvent* press) {
    std::vector<qvctl::MenuItemSpec> items;
    for (const EditMenuEntry& entry : kEditMenu)
      items.push_back({entry.text, entry.id, entry.id == 0, entry.id != 0 && Enabled(entry.id)});
    GtkWidget* menu = qvctl::BuildMenu(items);
    g_object_ref_sink(menu);
    // Attached, so that the menu is found from the view (and owned by the dialog).
    gtk_menu_attach_to_widget(GTK_MENU(menu), view_, nullptr);
    const std::int32_t chosen =
        qvctl::RunMenu(GTK_MENU(menu), [press](GtkMenu* m) { gtk_menu_popup_at_pointer(m, press); });
    // The reference taken above keeps the menu valid through both detaching and destroying.
    gtk_menu_detach(GTK_MENU(menu));
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    // Runs once the menu is gone; an id that matches no command changes nothing.
    Perform(chosen);
  }

  qvlpopups::EditorEvents& events_;
  GtkWidget* dialog_ = nullptr;
  GtkSourceBuffer* buffer_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkWidget* autosave_ = nullptr;
  qvlpopups::EditorWindow** open_ = nullptr;
  ModalLoop loop_;
};

}  // namespace

void RunEditorDialog(const qvlpopups::EditorRequest& request, qvlpopups::EditorEvents& events,
                     qvlpopups::EditorWindow** open) {
  // The editor lives on this stack frame, and the caller's pointer is cleared before its
  // destructor runs, also when the loop ended without Close().
  GtkEditor editor(request, events);
  editor.Run(open);
  *open = nullptr;
}

}  // namespace qvlviews
