// The stand-in script page with the script editor, as a new user meets it:
// the example option file's script shown, edited with name completion, and
// the edit taken back into the page's option file.
#include <gtest/gtest.h>
#include <gtksourceview/gtksource.h>

#include <filesystem>

#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "shell/app/cntContIFace.h"
#include "shell/app/testing/cntShellPage.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Variant;

class ScriptPageTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (const char* library : {QV_LANGHUB, QV_MACROPAD}) {
      ASSERT_TRUE(qvtest::LoadComponent(library));
    }
    const fs::path root = folder_.Path();
    // The script page as installed, opened from a start page of the test's own.
    qvtest::MakeInstallationRoot(
        root, {fs::path(QV_SHELL_PAGES) / "script.htm", fs::path(QV_SHELL_PAGES) / "standin.js",
               fs::path(QV_SHELL_PAGES) / "optionedit.js", fs::path(QV_SHELL_TEST_PAGES) / "index.htm"});
    // The option-file update's scripts, which the page reads the option file through.
    fs::create_directories(root / "file/browser/scripts");
    for (const auto& script : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "batch/scripts"))
      fs::copy_file(script.path(), root / "file/browser/scripts" / script.path().filename());
    ASSERT_NO_FATAL_FAILURE(qvtest::StartShell(shell_, cntStartInfo{u"", false, "/x/sys/exec/quorvel", root}));
  }
  void TearDown() override { qvtest::StopShell(shell_); }
  std::string Call(const char16_t* name, std::vector<Variant> args = {}) {
    return qvtest::CallPage(*shell_, name, std::move(args));
  }
  std::string EditorText() {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(editor_));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string out = text;
    g_free(text);
    return out;
  }
  // The script as the page keeps it, with its line breaks as the editor shows them.
  std::string PageScript() {
    std::string script = Call(u"option_file_script");
    std::string out;
    for (char c : script)
      if (c != '\r') out += c;
    return out;
  }

  qvtest::TempFolder folder_;
  qvtest::TempUserSettings settings_;
  qvcom::ComPtr<cntContIFace> shell_;
  GtkWidget* editor_ = nullptr;
};

TEST_F(ScriptPageTest, TheOptionFilesScriptIsEditedWithCompletionAndTakenBack) {
  Call(u"open_script", {Variant(u"" QV_SOURCE_DIR "/examples/mill3axis.qvopt")});
  GtkWidget* widget = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        return shell_->Bridge()->Connected() && (widget = shell_->Bridge()->EmbeddedWidget("editor")) &&
               gtk_widget_get_mapped(widget);
      },
      30000));
  editor_ = FindDescendant(widget, GTK_SOURCE_TYPE_VIEW);
  ASSERT_NE(editor_, nullptr);
  // The editor takes the page's width and height but for margins, as the
  // window is sized.
  GtkWidget* window = shell_->MainWindow();
  const auto fills = [&] {
    const int w = gtk_widget_get_allocated_width(window), h = gtk_widget_get_allocated_height(window);
    const int ew = gtk_widget_get_allocated_width(widget), eh = gtk_widget_get_allocated_height(widget);
    return ew > w - 60 && ew <= w && eh > h / 2 && eh <= h;
  };
  // Generous waits: a loaded machine lays the window out late.
  EXPECT_TRUE(WaitUntil(fills, 30000)) << gtk_widget_get_allocated_width(widget) << " of "
                                       << gtk_widget_get_allocated_width(window);
  gtk_window_resize(GTK_WINDOW(window), 900, 600);
  EXPECT_TRUE(WaitUntil([&] { return gtk_widget_get_allocated_width(window) == 900 && fills(); }, 30000))
      << gtk_widget_get_allocated_width(widget) << " of " << gtk_widget_get_allocated_width(window);
  ASSERT_TRUE(WaitUntil([&] { return EditorText().find("function CycleStart(code)") != std::string::npos; }));

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(editor_);
  Settle();
  PressKey(GDK_KEY_End, GDK_CONTROL_MASK);
  PressKey(GDK_KEY_Return);
  for (unsigned key : {GDK_KEY_x, GDK_KEY_space, GDK_KEY_equal, GDK_KEY_space}) PressKey(key);
  PressKey(GDK_KEY_g, GDK_SHIFT_MASK);
  for (unsigned key : {GDK_KEY_e, GDK_KEY_t}) PressKey(key);
  PressKey(GDK_KEY_p, GDK_SHIFT_MASK);
  for (unsigned key : {GDK_KEY_a, GDK_KEY_r, GDK_KEY_a, GDK_KEY_m}) PressKey(key);
  PressKey(GDK_KEY_9, GDK_SHIFT_MASK);           // (
  PressKey(GDK_KEY_apostrophe, GDK_SHIFT_MASK);  // " opens the parameters
  PressKey(GDK_KEY_t, GDK_SHIFT_MASK);
  PressKey(GDK_KEY_s, GDK_SHIFT_MASK);
  PressKey(GDK_KEY_Return);
  Settle();
  EXPECT_NE(EditorText().find("\nx = GetParam(\"%p(TS)%\""), std::string::npos) << EditorText();
  ASSERT_TRUE(WaitUntil([&] { return PageScript() == EditorText(); })) << PageScript();
  EXPECT_GT(std::stoi(Call(u"change_count")), 0);
}

}  // namespace
