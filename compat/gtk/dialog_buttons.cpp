/*
 * Translates between button words, GTK response ids and the DialogButton numbers, and uses them to
 * find, press and close dialogs. A press goes the opposite way to reading a response: one button
 * expands to several candidate ids, tried in order. No state is kept between calls; the open
 * windows are asked from GTK each time.
 */
#include "compat/gtk/dialog_buttons.h"

#include <span>

namespace qvgtk {
namespace {

// The response ids a button may carry: ours first, then GTK's stock ones.
std::span<const int> ResponsesOf(DialogButton button) {
  // The arrays are static because the returned span only points at them and must outlive this
  // call.
  static constexpr int kOk[] = {kButtonOk, GTK_RESPONSE_ACCEPT, GTK_RESPONSE_OK};
  static constexpr int kCancel[] = {kButtonCancel, GTK_RESPONSE_CANCEL};
  static constexpr int kYes[] = {kButtonYes, GTK_RESPONSE_YES};
  static constexpr int kNo[] = {kButtonNo, GTK_RESPONSE_NO};
  static constexpr int kAbort[] = {kButtonAbort};
  static constexpr int kRetry[] = {kButtonRetry};
  static constexpr int kIgnore[] = {kButtonIgnore};
  switch (button) {
    case kButtonOk: return kOk;
    case kButtonCancel: return kCancel;
    case kButtonYes: return kYes;
    case kButtonNo: return kNo;
    case kButtonAbort: return kAbort;
    case kButtonRetry: return kRetry;
    case kButtonIgnore: return kIgnore;
    // An empty span makes PressDialogButton return false for kButtonNone.
    default: return {};
  }
}

}  // namespace

DialogButton DialogButtonOfWord(std::u16string_view word) {
  if (word == u"OK" || word == u"SAVE" || word == u"OPEN") return kButtonOk;
  if (word == u"CANCEL") return kButtonCancel;
  if (word == u"ABORT") return kButtonAbort;
  if (word == u"RETRY") return kButtonRetry;
  if (word == u"IGNORE") return kButtonIgnore;
  if (word == u"YES") return kButtonYes;
  if (word == u"NO") return kButtonNo;
  return kButtonNone;
}

DialogButton DialogButtonOfResponse(int response) {
  switch (response) {
    case GTK_RESPONSE_OK:
    case GTK_RESPONSE_ACCEPT: return kButtonOk;
    case GTK_RESPONSE_CANCEL: return kButtonCancel;
    case GTK_RESPONSE_YES: return kButtonYes;
    case GTK_RESPONSE_NO: return kButtonNo;
    default: break;
  }
  // GTK's stock ids are negative, so they cannot collide with 1 to 7. The range check keeps the
  // cast to named values: 7 gives kButtonNo, 8 gives kButtonNone.
  if (response >= kButtonOk && response <= kButtonNo) return static_cast<DialogButton>(response);
  return kButtonNone;
}

GtkDialog* FindDialogByTitle(std::string_view title) {
  GtkDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
    const char* t = gtk_window_get_title(GTK_WINDOW(w->data));
    // An untitled window counts as "", so an empty `title` matches it.
    if (std::string_view(t ? t : "") == title) found = GTK_DIALOG(w->data);  // the list is oldest first
  }
  // Frees the list only; the dialog returned still belongs to GTK, and the caller gets no
  // reference.
  g_list_free(windows);
  return found;
}

bool PressDialogButton(GtkDialog* dialog, DialogButton button) {
  for (const int response : ResponsesOf(button)) {
    GtkWidget* widget = gtk_dialog_get_widget_for_response(dialog, response);
    // An insensitive widget does not end the search: a later id may still have a usable one.
    if (!widget || !gtk_widget_is_sensitive(widget)) continue;
    // Handlers run by the click may destroy the dialog, so nothing touches it afterwards.
    if (GTK_IS_BUTTON(widget)) gtk_button_clicked(GTK_BUTTON(widget));
    else
      gtk_dialog_response(dialog, response);
    return true;
  }
  return false;
}

// Only a request, which the dialog's handlers may refuse; it may still exist on return.
void CloseDialog(GtkDialog* dialog) { gtk_window_close(GTK_WINDOW(dialog)); }

}  // namespace qvgtk
