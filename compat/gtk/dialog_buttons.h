#pragma once
// The one mapping between dialog buttons and numbers that every dialog of
// the system answers by, and that the test hooks press buttons by:
//   1 OK (Open, Save, Accept in a file chooser), 2 Cancel, 3 Abort,
//   4 Retry, 5 Ignore, 6 Yes, 7 No.
// The system's dialogs use these numbers as their GTK response ids; the
// stock responses of GTK's own dialogs map onto them.
#include <string_view>

#include <gtk/gtk.h>

namespace qvgtk {

enum DialogButton : int {
  kButtonNone = 0,
  kButtonOk = 1,
  kButtonCancel = 2,
  kButtonAbort = 3,
  kButtonRetry = 4,
  kButtonIgnore = 5,
  kButtonYes = 6,
  kButtonNo = 7,
};

// A button word as the test hooks name it, compared exactly (upper case):
// "SAVE", "OPEN" and "OK" 1, "CANCEL" 2, "ABORT" 3, "RETRY" 4, "IGNORE" 5,
// "YES" 6, "NO" 7; any other word kButtonNone.
DialogButton DialogButtonOfWord(std::u16string_view word);
// The button a GTK response id stands for: our numbers themselves, and
// GTK's stock OK, Accept, Cancel, Yes and No; kButtonNone for any other.
DialogButton DialogButtonOfResponse(int response);

// The visible top-level dialog of this process whose title is exactly
// `title` (UTF-8); the newest when there are several; null when none.
GtkDialog* FindDialogByTitle(std::string_view title);
// Presses the dialog's button for `button` as a click. False when the
// dialog has no such button (or it is insensitive).
bool PressDialogButton(GtkDialog* dialog, DialogButton button);
// Asks the dialog to close, as its close box does.
void CloseDialog(GtkDialog* dialog);

}  // namespace qvgtk
