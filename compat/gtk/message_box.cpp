/*
 * Builds GTK message dialogs from a spec and turns whatever ends them into a DialogButton.
 * BuildMessageBox does the common work: it writes the trace, adds the buttons with their answers
 * as response ids, and stores on the box the answer for closing it. RunMessageBox then blocks in a
 * modal loop, while ShowMessageBox returns at once and answers through a callback. Both read the
 * result with AnswerOf, which needs the box to exist still, so they destroy it only afterwards.
 */
#include "compat/gtk/message_box.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "compat/text/unicode.h"

namespace qvgtk {
namespace {

struct ButtonSpec {
  const char* label;  // GTK's own, translated in its domain
  DialogButton answer;
};

// Order matters: buttons are added in this order and BuildMessageBox makes the last one the
// default, so kYesNoCancel defaults to Yes and kAbortRetryIgnore to Ignore. The list must never be
// empty, since back() is called on it.
std::vector<ButtonSpec> ButtonsOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk: return {{"_OK", kButtonOk}};
    case BoxButtons::kOkCancel: return {{"_Cancel", kButtonCancel}, {"_OK", kButtonOk}};
    case BoxButtons::kYesNo: return {{"_No", kButtonNo}, {"_Yes", kButtonYes}};
    case BoxButtons::kYesNoCancel: return {{"_Cancel", kButtonCancel}, {"_No", kButtonNo}, {"_Yes", kButtonYes}};
    case BoxButtons::kAbortRetryIgnore:
      return {{"_Abort", kButtonAbort}, {"_Retry", kButtonRetry}, {"_Ignore", kButtonIgnore}};
    case BoxButtons::kRetryCancel: return {{"_Cancel", kButtonCancel}, {"_Retry", kButtonRetry}};
  }
  // Reached only by a value outside the enum; the box still gets a button.
  return {{"_OK", kButtonOk}};
}

GtkMessageType MessageTypeOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kWarning: return GTK_MESSAGE_WARNING;
    case BoxIcon::kInformation: return GTK_MESSAGE_INFO;
    case BoxIcon::kQuestion: return GTK_MESSAGE_QUESTION;
    case BoxIcon::kError: return GTK_MESSAGE_ERROR;
    case BoxIcon::kNone: break;
  }
  return GTK_MESSAGE_OTHER;
}

// The theme's picture of each icon: GTK 3 draws none for the message type alone.
const char* IconNameOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kWarning: return "dialog-warning";
    case BoxIcon::kInformation: return "dialog-information";
    case BoxIcon::kQuestion: return "dialog-question";
    case BoxIcon::kError: return "dialog-error";
    case BoxIcon::kNone: break;
  }
  // Null tells BuildMessageBox to set no picture at all.
  return nullptr;
}

constexpr char kEscapeKey[] = "qv-escape-answer";

// A response that is a button's number is the answer itself. Any other takes the value stored
// under kEscapeKey: a delete event on a kYesNo box gives kButtonNo.
DialogButton AnswerOf(GtkWidget* box, int response) {
  const DialogButton answer = DialogButtonOfResponse(response);
  if (answer != kButtonNone) return answer;
  // The close box, Escape, or a box destroyed under the caller.
  return static_cast<DialogButton>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), kEscapeKey)));
}

void WriteTrace(const MessageBoxSpec& spec) {
  std::string line = qvtext::Utf16ToUtf8(spec.caption) + ": " + qvtext::Utf16ToUtf8(spec.text) + "\n";
  // Written as raw bytes, not through a format, so a "%s" in the text comes out as it stands.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

DialogButton EscapeAnswerOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk: return kButtonOk;
    case BoxButtons::kYesNo: return kButtonNo;
    case BoxButtons::kAbortRetryIgnore: return kButtonAbort;
    // Covers kOkCancel, kYesNoCancel and kRetryCancel, the sets that have a Cancel button.
    default: return kButtonCancel;
  }
}

GtkWidget* BuildMessageBox(const MessageBoxSpec& spec) {
  WriteTrace(spec);
  const std::string text = qvtext::Utf16ToUtf8(spec.text);
  // The text is passed as an argument to "%s"; used as the format itself, a percent sign in it
  // would be read as a directive.
  GtkWidget* box = gtk_message_dialog_new(spec.owner, GTK_DIALOG_DESTROY_WITH_PARENT, MessageTypeOf(spec.icon),
                                          GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), qvtext::Utf16ToUtf8(spec.caption).c_str());
  if (const char* icon = IconNameOf(spec.icon)) {
    // The box's own place for a picture, beside the text; deprecated but kept in GTK 3.
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_widget_show(image);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
    // Setting the image made the box's type "other"; the type stays what the icon says.
    g_object_set(box, "message-type", MessageTypeOf(spec.icon), nullptr);
  }
  const std::vector<ButtonSpec> buttons = ButtonsOf(spec.buttons);
  // The answer doubles as the response id, which lets AnswerOf turn a response back into a button
  // without a table per box.
  for (const ButtonSpec& b : buttons) gtk_dialog_add_button(GTK_DIALOG(box), g_dgettext("gtk30", b.label), b.answer);
  gtk_dialog_set_default_response(GTK_DIALOG(box), buttons.back().answer);
  g_object_set_data(G_OBJECT(box), kEscapeKey, GINT_TO_POINTER(EscapeAnswerOf(spec.buttons)));
  if (!spec.owner) gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  return box;
}

DialogButton RunMessageBox(const MessageBoxSpec& spec) {
  GtkWidget* box = BuildMessageBox(spec);
  // Holds the box through the modal loop: should it be destroyed there, say along with its owner,
  // AnswerOf can still read the data stored on it.
  g_object_ref_sink(box);
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  const DialogButton answer = AnswerOf(box, response);
  gtk_widget_destroy(box);
  g_object_unref(box);
  return answer;
}

GtkWidget* ShowMessageBox(const MessageBoxSpec& spec, std::function<void(DialogButton)> answered) {
  GtkWidget* box = BuildMessageBox(spec);
  // Has to outlive this call, so it is on the heap; the connection owns it and the closure
  // notifier below deletes it when the handler goes away.
  auto* callback = new std::function<void(DialogButton)>(std::move(answered));
  g_signal_connect_data(
      box, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
        auto* answer = static_cast<std::function<void(DialogButton)>*>(data);
        if (*answer) {
          // Once only: the box's destruction answers nothing more.
          auto run = std::exchange(*answer, nullptr);
          run(AnswerOf(GTK_WIDGET(dialog), response));
        }
        // Runs for every response, even with an empty callback, so an answered box never stays
        // open.
        gtk_widget_destroy(GTK_WIDGET(dialog));
      }),
      callback, +[](gpointer data, GClosure*) { delete static_cast<std::function<void(DialogButton)>*>(data); },
      GConnectFlags(0));
  gtk_widget_show(box);
  return box;
}

void ShowNoticeBox(std::u16string_view caption, std::u16string_view text) {
  MessageBoxSpec spec;
  spec.caption = caption;
  spec.text = text;
  spec.icon = BoxIcon::kWarning;
  // Blocks until the notice is answered. The spec keeps its defaults, an OK button and no owner,
  // so the answer tells nothing and is dropped.
  RunMessageBox(spec);
}

}  // namespace qvgtk
