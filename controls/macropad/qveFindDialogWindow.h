#pragma once
// The find dialog's GTK window: a modal dialog that shows the find model's
// texts, history and options and calls the model for each command.
#include <gtk/gtk.h>

#include "controls/macropad/qveFindDialog.h"

namespace qvemacropad {

class qveFindDialogWindow {
 public:
  // Response ids: the buttons' command numbers.
  static constexpr int kFindNext = 206;

  // Runs the dialog modally for `model`, transient for `owner`.
  static void Run(qveFindDialog& model, GtkWindow* owner);
  // The running dialog (null when none): message boxes of the dialog are owned by it.
  static GtkWindow* Running();
  // Ends the running dialog with `result`.
  static void End(int result);
};

}  // namespace qvemacropad
