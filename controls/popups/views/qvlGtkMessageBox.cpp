/*
 * Translates a popup request into the shared message-box spec, shows the box modally and returns
 * the button that answered it. The response handler writes the answer into a state record on the
 * stack and ends the nested loop, and the box is destroyed afterwards.
 */
#include "controls/popups/views/qvlGtkMessageBox.h"

#include "compat/gtk/message_box.h"
#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

// A value outside the listed ones becomes an OK box, so the box has a button to answer with.
qvgtk::BoxButtons ButtonsOf(qvlpopups::BoxButtons buttons) {
  switch (buttons) {
    case qvlpopups::BoxButtons::kYesNo: return qvgtk::BoxButtons::kYesNo;
    case qvlpopups::BoxButtons::kYesNoCancel: return qvgtk::BoxButtons::kYesNoCancel;
    case qvlpopups::BoxButtons::kOk: break;
  }
  return qvgtk::BoxButtons::kOk;
}

qvgtk::BoxIcon IconOf(qvlpopups::BoxIcon icon) {
  switch (icon) {
    case qvlpopups::BoxIcon::kWarning: return qvgtk::BoxIcon::kWarning;
    case qvlpopups::BoxIcon::kInformation: return qvgtk::BoxIcon::kInformation;
    case qvlpopups::BoxIcon::kQuestion: return qvgtk::BoxIcon::kQuestion;
    case qvlpopups::BoxIcon::kError: return qvgtk::BoxIcon::kError;
    case qvlpopups::BoxIcon::kNone: break;
  }
  return qvgtk::BoxIcon::kNone;
}

// Shared between RunPopupMessageBox and its response handler, which gets a pointer to it as signal
// data.
struct BoxRun {
  ModalLoop loop;
  qvgtk::DialogButton answer = qvgtk::kButtonNone;
  qvgtk::DialogButton escape = qvgtk::kButtonNone;  // none: the box must be answered
};

}  // namespace

int RunPopupMessageBox(const qvlpopups::MessageBoxRequest& request) {
  qvgtk::MessageBoxSpec spec;
  spec.caption = request.caption;
  spec.text = request.text;
  spec.buttons = ButtonsOf(request.buttons);
  spec.icon = IconOf(request.icon);
  spec.owner = WindowOfHandle(request.owner);
  GtkWidget* box = qvgtk::BuildMessageBox(spec);
  g_object_ref_sink(box);
  BoxRun run;
  // With Yes/No the escape answer stays kButtonNone. Esc then maps to no button, finds no
  // substitute, and the handler returns with the loop still running.
  if (request.buttons == qvlpopups::BoxButtons::kYesNo) gtk_window_set_deletable(GTK_WINDOW(box), FALSE);
  else
    run.escape = qvgtk::EscapeAnswerOf(spec.buttons);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer data) {
                     auto* state = static_cast<BoxRun*>(data);
                     qvgtk::DialogButton answer = qvgtk::DialogButtonOfResponse(response);
                     if (answer == qvgtk::kButtonNone) answer = state->escape;  // Esc or the close box
                     // The first answer stands: once the loop is done, later responses cannot
                     // overwrite it.
                     if (answer == qvgtk::kButtonNone || state->loop.Done()) return;
                     state->answer = answer;
                     state->loop.Quit();
                   }),
                   &run);
  ShowModal(box, spec.owner);
  run.loop.Run();
  // The handler points at the local record, so it is cut off before destroying the box can emit
  // anything more.
  g_signal_handlers_disconnect_by_data(box, &run);
  gtk_widget_destroy(box);
  g_object_unref(box);
  return run.answer;
}

}  // namespace qvlviews
