// The preview as the graphical program shows it: the shell's window and
// object on the staged installation, the stand-in page that creates the
// transformer and embeds the control, and the machine's pixels read back
// from the screen. The program links the off-screen renderer first, as
// quorvel does; WebKit and GTK bring OpenGL of their own into the process,
// so the pixels prove that the preview's calls still reach its renderer.
#include <glib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "controls/viewport/testing/SyntheticPointer.h"
#include "controls/viewport/testing/WidgetSnapshot.h"
#include "shell/app/cntContIFace.h"
#include "shell/app/testing/cntShellPage.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;

constexpr Rgb kBackground{230, 230, 255};

class PreviewPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The libraries the page creates, registered as the program registers them.
    for (const char* library : {QV_KINEMATICS_LIBRARY, QV_VIEWPORT_LIBRARY}) {
      ASSERT_TRUE(qvtest::LoadComponent(library));
    }
    const fs::path root(QV_STAGE_DIR);
    ASSERT_NO_FATAL_FAILURE(
        qvtest::StartShell(shell_, cntStartInfo{u"", false, (root / "sys/exec/quorvel").string(), root}));
  }
  void TearDown() override { qvtest::StopShell(shell_); }
  // Follows the start page's link to the machine's page; the control's
  // widget once it is on screen.
  GtkWidget* OpenMachinePage() {
    gchar* uri = g_filename_to_uri((fs::path(QV_STAGE_DIR) / "file/browser/viewport.htm").c_str(), nullptr, nullptr);
    webkit_web_view_load_uri(shell_->Bridge()->View(), uri);
    g_free(uri);
    GtkWidget* preview = nullptr;
    WaitUntil(
        [&] {
          preview = shell_->Bridge()->EmbeddedWidget("preview");
          return preview && gtk_widget_get_mapped(preview) && gtk_widget_get_allocated_width(preview) > 100;
        },
        30000);
    return preview;
  }

  qvtest::TempUserSettings settings_;
  qvcom::ComPtr<cntContIFace> shell_;
};

TEST_F(PreviewPageTest, ThePageShowsTheExampleMachineAndAMiddleDragTurnsIt) {
  GtkWidget* preview = OpenMachinePage();
  ASSERT_NE(preview, nullptr);
  const int width = gtk_widget_get_allocated_width(preview), height = gtk_widget_get_allocated_height(preview);
  // The rotary table's top, lit orange, once the program's splash is gone
  // from the middle of the screen.
  Rgb centre{};
  const bool lit = WaitUntil(
      [&] {
        const auto read = ReadPixel(preview, width / 2, height / 2);
        if (read) centre = *read;
        return read && centre.r > centre.g && centre.g > centre.b;
      },
      15000);
  EXPECT_TRUE(lit) << int(centre.r) << ' ' << int(centre.g) << ' ' << int(centre.b);
  EXPECT_EQ(ReadPixel(preview, 2, 2), kBackground);

  Settle();
  const Snapshot before(preview);
  MiddleDrag(preview, width / 2 - 60, width / 2 + 60, height / 2);
  EXPECT_TRUE(WaitUntil([&] { return Snapshot(preview).DifferentFrom(before) > 1000; }, 5000));
}

}  // namespace
