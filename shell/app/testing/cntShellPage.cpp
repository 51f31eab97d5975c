/*
 * Lays out the folders a shell runs from, brings a shell up on them and takes it down again. The
 * caller's pointer carries the shell through: StartShell fills it, CallPage needs the connected
 * bridge that StartShell waits for, and StopShell empties it.
 */
#include "shell/app/testing/cntShellPage.h"

#include <gtest/gtest.h>

#include "compat/testing/gui/gui_harness.h"

namespace fs = std::filesystem;

namespace qvtest {

void MakeInstallationRoot(const fs::path& root, std::initializer_list<fs::path> pages) {
  fs::create_directories(root / "sys/webext");
  fs::create_directories(root / "sys/exec");
  fs::create_directories(root / "file/browser");
  fs::copy_file(fs::path(QV_STAGE_DIR) / "sys/webext/libqvWebExtension.so", root / "sys/webext/libqvWebExtension.so",
                fs::copy_options::overwrite_existing);
  for (const fs::path& page : pages)
    fs::copy_file(page, root / "file/browser" / page.filename(), fs::copy_options::overwrite_existing);
}

void StartShell(qvcom::ComPtr<cntContIFace>& shell, cntStartInfo info) {
  // Stored before the checks, so after a failed start the caller still holds a shell that
  // StopShell can take down.
  shell = qvcom::MakeObject<cntContIFace>(std::move(info));
  ASSERT_EQ(shell->Run(), qvcom::S_OK);
  ASSERT_TRUE(gui::WaitUntil([&] { return shell->PageReady() && shell->Bridge()->Connected(); }, 30000));
}

void StopShell(qvcom::ComPtr<cntContIFace>& shell) {
  if (shell && shell->MainWindow()) gtk_widget_destroy(shell->MainWindow());
  shell.Reset();
  gui::PumpEvents();
}

std::string CallPage(cntContIFace& shell, const char16_t* name, std::vector<qvcom::Variant> args) {
  qvcom::Variant result;
  const qvcom::HRESULT hr = shell.Bridge()->CallFunction(name, args, &result);
  return qvcom::Failed(hr) ? "failed" : result.ToBstr().ToUtf8();
}

}  // namespace qvtest
