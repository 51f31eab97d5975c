#pragma once
// The About dialog: the program's picture in a sunken frame, a read-only
// scrolling text of versions, notices, the command line and the languages,
// and an OK button. Modal, centred on the screen.
#include <gtk/gtk.h>

#include <string>

#include "shell/core/cntAboutText.h"

class cntAboutDialog {
 public:
  // Stores the title and the labels (comma-separated) for the next run.
  void SetTexts(std::u16string title, std::u16string arguments);
  // Runs the dialog over `owner` (none when null) with what the text shows:
  // 1 when OK closed it, 2 for Escape or the close box.
  int DoModal(GtkWindow* owner, const cntAboutTexts& texts);
  // The dialog while it runs (tests); null otherwise.
  GtkWidget* Dialog() const { return dialog_; }

 private:
  std::u16string title_;
  std::u16string arguments_;
  GtkWidget* dialog_ = nullptr;
};
