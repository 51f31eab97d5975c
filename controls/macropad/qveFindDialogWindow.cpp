/*
 * Shows the find dialog with GTK and turns its responses into calls on the model. Run builds the
 * widgets from the model's texts, history and options, then loops on gtk_dialog_run until a
 * response other than kFindNext arrives. g_running points at the dialog during that loop, which
 * lets End finish it with a response while Run is still waiting.
 */
#include "controls/macropad/qveFindDialogWindow.h"

#include "compat/text/unicode.h"

namespace qvemacropad {
namespace {

using Option = qveFindDialog::Option;

GtkWidget* g_running = nullptr;  // modal: one at a time on the UI thread

// The result is a temporary, so its c_str() is good only within the call it is passed to; GTK
// copies the text.
std::string U8(const std::u16string& text) { return qvtext::Utf16ToUtf8(text); }

struct OptionBox {
  qveFindDialog* model;
  Option option;
};

void Toggled(GtkToggleButton* box, gpointer data) {
  auto* option = static_cast<OptionBox*>(data);
  option->model->SetOption(option->option, gtk_toggle_button_get_active(box));
}

GtkWidget* AddOption(GtkGrid* grid, int row, const std::u16string& text, OptionBox* option) {
  GtkWidget* box = gtk_check_button_new_with_label(U8(text).c_str());
  // Set before the signal is connected: SetOption resets the search state, so filling in the box
  // must not reach it.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), option->model->OptionSet(option->option));
  g_signal_connect(box, "toggled", G_CALLBACK(&Toggled), option);
  gtk_grid_attach(grid, box, 0, row, 2, 1);
  return box;
}

}  // namespace

GtkWindow* qveFindDialogWindow::Running() { return g_running ? GTK_WINDOW(g_running) : nullptr; }

void qveFindDialogWindow::End(int result) {
  if (g_running) gtk_dialog_response(GTK_DIALOG(g_running), result);
}

void qveFindDialogWindow::Run(qveFindDialog& model, GtkWindow* owner) {
  const FindDialogTexts texts = model.Texts();
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), U8(texts.caption).c_str());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), owner);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_MOUSE);
  gtk_dialog_add_button(GTK_DIALOG(dialog), U8(texts.findNext).c_str(), kFindNext);
  gtk_dialog_add_button(GTK_DIALOG(dialog), U8(texts.close).c_str(), qveFindDialog::kCloseResult);
  // Together with the entry's activates-default setting this makes Enter in the field run Find
  // next.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kFindNext);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 8);
  GtkWidget* label = gtk_label_new(U8(texts.findWhat).c_str());
  gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
  GtkWidget* field = gtk_combo_box_text_new_with_entry();
  gtk_widget_set_hexpand(field, TRUE);
  // Newest first: each text goes in at the top.
  for (const auto& text : model.History()) gtk_combo_box_text_prepend_text(GTK_COMBO_BOX_TEXT(field), U8(text).c_str());
  GtkWidget* entry = gtk_bin_get_child(GTK_BIN(field));
  gtk_entry_set_text(GTK_ENTRY(entry), U8(model.SearchText()).c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_grid_attach(GTK_GRID(grid), field, 1, 0, 1, 1);
  // The boxes' signal handlers hold pointers into this array, so it must live until the dialog is
  // destroyed below.
  OptionBox options[] = {{&model, Option::kWholeWord}, {&model, Option::kMatchCase}, {&model, Option::kSearchUp}};
  AddOption(GTK_GRID(grid), 1, texts.wholeWord, &options[0]);
  AddOption(GTK_GRID(grid), 2, texts.matchCase, &options[1]);
  AddOption(GTK_GRID(grid), 3, texts.searchUp, &options[2]);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(entry);

  g_running = dialog;
  // gtk_dialog_run returns at each response but leaves the dialog in place, so after Find next it
  // is simply run again.
  for (;;) {
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (response != kFindNext) break;  // Close, Escape, the close box, or ended by the control
    const std::u16string text = qvtext::Utf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(entry)));
    if (model.FindNext(text)) gtk_combo_box_text_prepend_text(GTK_COMBO_BOX_TEXT(field), U8(text).c_str());
  }
  // Cleared before the widget is destroyed, so that Running and End do not touch a dead dialog.
  g_running = nullptr;
  model.Close();
  gtk_widget_destroy(dialog);
}

}  // namespace qvemacropad
