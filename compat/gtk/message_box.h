#pragma once
// The message-box builder: every GTK message box of the system (the
// shell's, the controls') is made here, so all answer by the one dialog-
// button mapping (compat/gtk/dialog_buttons.h) and all leave a trace on
// standard error, where a run without a screen can be read.
#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "compat/gtk/dialog_buttons.h"

namespace qvgtk {

enum class BoxButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kAbortRetryIgnore, kRetryCancel };
enum class BoxIcon { kNone, kWarning, kInformation, kQuestion, kError };

struct MessageBoxSpec {
  std::u16string caption;
  std::u16string text;  // shown as plain text: never markup, never a format
  BoxButtons buttons = BoxButtons::kOk;
  BoxIcon icon = BoxIcon::kNone;
  GtkWindow* owner = nullptr;  // the box is transient for it; none when null
};

// What the close box and Escape answer: Cancel where the box has it, OK on
// an OK box, No on a Yes/No box, Abort on Abort/Retry/Ignore.
DialogButton EscapeAnswerOf(BoxButtons buttons);

// Makes the box (not shown): its buttons carry the mapping's numbers as
// response ids. Also writes "caption: text" as one line to standard error.
GtkWidget* BuildMessageBox(const MessageBoxSpec& spec);

// Shows the box modally in a loop of its own and returns the button that
// answered it.
DialogButton RunMessageBox(const MessageBoxSpec& spec);

// Shows the box and returns at once; `answered` runs once with the answer,
// after which the box is destroyed. Returns the box.
GtkWidget* ShowMessageBox(const MessageBoxSpec& spec, std::function<void(DialogButton)> answered);

// Caption and text as a box without owner, warning icon for a caption that
// reports trouble; what the notice sink of compat/object/diagnostics.h is
// set to in the graphical program.
void ShowNoticeBox(std::u16string_view caption, std::u16string_view text);

}  // namespace qvgtk
