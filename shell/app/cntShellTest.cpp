/*
 * Starts a shell before each test and stops it afterwards; the fixture's helpers in between all go
 * through shell_. The pointer functions need no fixture, only an open X display. ScreenPointOf
 * turns a widget's point into the screen coordinates that MovePointer takes, and PressButton acts
 * wherever the pointer was last left.
 */
#include "shell/app/cntShellTest.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/text/unicode.h"
#include "shell/app/cntProgramVersion.h"
#include "shell/app/testing/cntShellPage.h"

namespace fs = std::filesystem;
using namespace qvtest::gui;

void ShellTest::SetUp() {
  // The locale manager, as the program registers it: reports get their arguments.
  ASSERT_TRUE(qvtest::LoadComponent(QV_LANGHUB));
  // The test program's own version block stands for the program's.
  cntProgramVersion().LoadVersionBlock(fs::read_symlink("/proc/self/exe").string());
  const fs::path root = folder_.Path();
  qvtest::MakeInstallationRoot(root, {fs::path(QV_SHELL_TEST_PAGES) / "index.htm"});
  BeforeStart();
  // A fatal failure inside StartShell would only leave that function; the macro makes SetUp return
  // too.
  ASSERT_NO_FATAL_FAILURE(qvtest::StartShell(shell_, cntStartInfo{u"/some/file.qvl", Debug(), "/x/sys/exec/quorvel",
                                                                  root, u"/x/sys/exec/quorvel /some/file.qvl"}));
}

void ShellTest::TearDown() { qvtest::StopShell(shell_); }

std::string ShellTest::Call(const char16_t* name, std::vector<qvcom::Variant> args) {
  return qvtest::CallPage(*shell_, name, std::move(args));
}

// The page answers in text, so std::stoi throws, failing the test, when the answer does not begin
// with a number.
int ShellTest::Runs(const char16_t* code) { return std::stoi(Call(u"runs_of", {qvcom::Variant(code)})); }

qvcom::HRESULT ShellTest::Hook(const char16_t* name, std::vector<qvcom::Variant> args) {
  return qvcom::CallMethod(static_cast<qvcom::IDispatch*>(shell_.Get()), name, std::move(args));
}

std::string ShellTest::Reported() { return qvtext::Utf16ToUtf8(shell_->Output().LastMsgText().c_str()); }

bool ShellTest::FocusPage() {
  if (!FocusWindow(shell_->MainWindow())) return false;
  gtk_widget_grab_focus(GTK_WIDGET(shell_->Bridge()->View()));
  Settle();
  return true;
}

void MovePointer(int x, int y) {
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  // Screen -1 means the one the pointer is on. XSync waits until the server has handled the
  // motion, so PumpEvents can find the events it causes.
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
  PumpEvents();
}

void PressButton(bool down) {
  Display* dpy = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeButtonEvent(dpy, 1, down ? True : False, CurrentTime);
  XSync(dpy, False);
  PumpEvents();
}

// The top-level window must be realized, as its GdkWindow gives the origin. With the origin at
// 100,50 and the point at 30,20 within the window, the result is 130,70.
GdkPoint ScreenPointOf(GtkWidget* widget, int x, int y) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int tx = 0, ty = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(widget, top, x, y, &tx, &ty);
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return {ox + tx, oy + ty};
}
