#pragma once
// The splash window: the program's picture with the version lines written
// on it, undecorated, centred on the screen over the main window while the
// start page loads.
#include <gtk/gtk.h>

#include <string>

class cntSplashScreen {
 public:
  cntSplashScreen() = default;
  ~cntSplashScreen() { Destroy(); }
  cntSplashScreen(const cntSplashScreen&) = delete;
  cntSplashScreen& operator=(const cntSplashScreen&) = delete;

  // Made hidden, transient for `owner` and gone with it; `lines` stand on
  // the picture without a background of their own.
  void Create(GtkWindow* owner, const std::u16string& lines);
  // Shown centred on the screen.
  void Show();
  void Destroy();
  GtkWidget* Window() const { return window_; }

 private:
  GtkWidget* window_ = nullptr;
};
