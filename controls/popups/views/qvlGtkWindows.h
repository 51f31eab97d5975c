#pragma once
// What the popup views share: texts for GTK, the windows that own a dialog,
// and the nested main loop in which a modal dialog runs inside its call.
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

std::string Utf8(std::u16string_view text);
std::u16string Utf16(const char* text);
// A caption with "&" marking its access key, as GTK's mnemonic text.
std::string MnemonicUtf8(std::u16string_view caption);

// The top-level window of a page's window number; null for 0 or an unknown one.
GtkWindow* WindowOfHandle(qvlpopups::WindowHandle handle);
// The process's active top-level window; null when none is active.
GtkWindow* ActiveWindow();
// The browser host's main window (the one whose role is "IEFrame"); null
// without the host.
GtkWindow* HostMainWindow();

// A nested main loop for one modal dialog: Run returns once Quit was
// called, also when that happened before Run.
class ModalLoop {
 public:
  ModalLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}
  ~ModalLoop() { g_main_loop_unref(loop_); }
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  void Run() {
    if (!done_) g_main_loop_run(loop_);
  }
  void Quit() {
    done_ = true;
    g_main_loop_quit(loop_);
  }
  bool Done() const { return done_; }

 private:
  GMainLoop* loop_;
  bool done_ = false;
};

// Shows a dialog (its children as they were made visible) modally, owned
// by `owner`, and keeps it from being destroyed by its close box: the
// caller decides when it ends.
void ShowModal(GtkWidget* dialog, GtkWindow* owner);

}  // namespace qvlviews
