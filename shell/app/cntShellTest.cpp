#include "shell/app/cntShellTest.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include "compat/classes/component_library.h"
#include "compat/text/unicode.h"
#include "shell/app/cntProgramVersion.h"

namespace fs = std::filesystem;
using namespace qvtest::gui;

void ShellTest::SetUp() {
  // The locale manager, as the program registers it: reports get their arguments.
  const auto registered = qvcom::RegisterComponentLibrary(QV_LANGHUB);
  ASSERT_EQ(registered.status, qvcom::LibraryRegistration::kCalled) << registered.error;
  // The test program's own version block stands for the program's.
  cntProgramVersion().LoadVersionBlock(fs::read_symlink("/proc/self/exe").string());
  const fs::path root = folder_.Path();
  fs::create_directories(root / "sys/webext");
  fs::create_directories(root / "sys/exec");
  fs::create_directories(root / "file/browser");
  fs::copy_file(fs::path(QV_STAGE_DIR) / "sys/webext/libqvWebExtension.so", root / "sys/webext/libqvWebExtension.so");
  fs::copy_file(fs::path(QV_SHELL_TEST_PAGES) / "index.htm", root / "file/browser/index.htm");
  BeforeStart();
  shell_ = qvcom::MakeObject<cntContIFace>(
      cntStartInfo{u"/some/file.qvl", Debug(), "/x/sys/exec/quorvel", root, u"/x/sys/exec/quorvel /some/file.qvl"});
  ASSERT_EQ(shell_->Run(), qvcom::S_OK);
  ASSERT_TRUE(WaitUntil([&] { return shell_->PageReady() && shell_->Bridge()->Connected(); }, 30000));
}

void ShellTest::TearDown() {
  // The window's page holds the object: the window goes first.
  if (shell_ && shell_->MainWindow()) gtk_widget_destroy(shell_->MainWindow());
  shell_.Reset();
  PumpEvents();
}

std::string ShellTest::Call(const char16_t* name, std::vector<qvcom::Variant> args) {
  qvcom::Variant result;
  const qvcom::HRESULT hr = shell_->Bridge()->CallFunction(name, args, &result);
  return qvcom::Failed(hr) ? "failed" : result.ToBstr().ToUtf8();
}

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

GdkPoint ScreenPointOf(GtkWidget* widget, int x, int y) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int tx = 0, ty = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(widget, top, x, y, &tx, &ty);
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return {ox + tx, oy + ty};
}
