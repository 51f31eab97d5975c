// The outline as the graphical program shows it: the shell's window and
// object on the staged installation, the stand-in option-file page that
// embeds the outline and fills it from the example through its script,
// and what the page hears of a selection and a drag.
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "compat/classes/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "controls/common/testing/TreeViewProbe.h"
#include "controls/settingsoutline/testing/LargerExample.h"
#include "shell/app/testing/cntShellPage.h"

namespace {

namespace fs = std::filesystem;
namespace gui = qvtest::gui;
using Lines = std::vector<std::string>;

class OutlinePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* library : {QV_LANGHUB, QV_SETTINGSOUTLINE_LIBRARY}) {
      const auto registered = qvcom::RegisterComponentLibrary(library);
      ASSERT_EQ(registered.status, qvcom::LibraryRegistration::kCalled) << registered.error;
    }
    const fs::path root(QV_STAGE_DIR);
    ASSERT_NO_FATAL_FAILURE(
        qvtest::StartShell(shell_, cntStartInfo{u"", false, (root / "sys/exec/quorvel").string(), root}));
    webkit_web_view_load_uri(shell_->Bridge()->View(), OutlineUri().c_str());
    ASSERT_TRUE(gui::WaitUntil(
        [&] {
          GtkWidget* widget = shell_->Bridge()->Connected() ? shell_->Bridge()->EmbeddedWidget("outline") : nullptr;
          tree_ = widget ? GTK_TREE_VIEW(gui::FindDescendant(widget, GTK_TYPE_TREE_VIEW)) : nullptr;
          return tree_ && gtk_widget_get_mapped(GTK_WIDGET(tree_)) &&
                 Call(u"event_log").find("Loaded") != std::string::npos;
        },
        30000))
        << Call(u"event_log");
    gui::Settle();
  }
  void TearDown() override { qvtest::StopShell(shell_); }
  std::string Call(const char16_t* name) { return qvtest::CallPage(*shell_, name); }
  // The start page's link to the option file's outline, with the example.
  static std::string OutlineUri() {
    gchar* uri = g_filename_to_uri((fs::path(QV_STAGE_DIR) / "file/browser/optfile.htm").c_str(), nullptr, nullptr);
    gchar* file = g_uri_escape_string(QV_SOURCE_DIR "/examples/mill3axis.qvopt", nullptr, TRUE);
    std::string out = std::string(uri) + "?file=" + file;
    g_free(file);
    g_free(uri);
    return out;
  }

  qvtest::TempUserSettings settings_;
  qvcom::ComPtr<cntContIFace> shell_;
  GtkTreeView* tree_ = nullptr;
};

TEST_F(OutlinePageTest, ThePageFillsTheOutlineFromTheExample) {
  const Lines rows = gui::Rows(tree_, {1, -1, -1, -1});
  ASSERT_GT(rows.size(), 8u);
  EXPECT_EQ(rows[0], "mill3axis.qvopt [sel]");
  EXPECT_EQ(rows[1], "  Settings");
  EXPECT_EQ(rows[3], "  Commands");
  EXPECT_EQ(rows[4], "    PS");
  EXPECT_EQ(rows[5], "    Moves");
  EXPECT_EQ(rows.back(), "  Script Functions");
}

// Every read of the program's document is a round trip through the bridge:
// the fill must not walk the option file by them.
TEST_F(OutlinePageTest, TheFillsRoundTripsDoNotGrowWithTheOptionFile) {
  qvtest::TempFolder folder;
  const fs::path more = qvtest::ExampleWithMoreParameters(400, folder.Path());
  std::uint64_t requests[2] = {};
  int loaded = 0;
  for (const fs::path& file : {qvtest::kOutlineExample, more}) {
    ASSERT_EQ(Call(u"clear_log"), "1");
    const std::uint64_t before = shell_->Bridge()->AnsweredRequests();
    ASSERT_EQ(qvtest::CallPage(*shell_, u"load_file", {qvcom::Variant(qvcom::Bstr::FromUtf8(file.string()))}), "1")
        << Call(u"event_log");
    requests[loaded++] = shell_->Bridge()->AnsweredRequests() - before;
  }
  // A few dozen either way: the events the fill raises may differ by one.
  EXPECT_LT(requests[0], 100u);
  EXPECT_LT(requests[1], requests[0] + 10);
  EXPECT_GE(gui::Rows(tree_, {1, -1, -1, -1}, true).size(), 400u);
}

TEST_F(OutlinePageTest, ASelectionReachesThePagesHandler) {
  ASSERT_EQ(Call(u"clear_log"), "1");
  gui::Click(tree_, "Structures", 1);
  EXPECT_EQ(Call(u"event_log"), "OnNodeSelected(6, 3)");
}

TEST_F(OutlinePageTest, ADraggedNodesMovesReachThePageUnderTheOutline) {
  GtkTreePath* path = gui::PathOfLabel(tree_, "Tool list");
  ASSERT_NE(path, nullptr);
  gtk_tree_view_expand_to_path(tree_, path);
  gui::Settle();
  const GdkPoint at = gui::PointOnRow(tree_, path);
  gtk_tree_path_free(path);
  ASSERT_EQ(Call(u"clear_log"), "1");
  const int toX = at.x + 400, toY = at.y + 10;
  gui::SendPointerEvent(tree_, GDK_BUTTON_PRESS, at.x, at.y, 1, 0);
  gui::SendPointerEvent(tree_, GDK_MOTION_NOTIFY, at.x + 200, at.y + 10, 0, GDK_BUTTON1_MASK);
  gui::SendPointerEvent(tree_, GDK_MOTION_NOTIFY, toX, toY, 0, GDK_BUTTON1_MASK);
  // Where the last move lies in the page.
  int x = 0, y = 0, pageX = 0, pageY = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(tree_, toX, toY, &x, &y);
  ASSERT_TRUE(
      gtk_widget_translate_coordinates(GTK_WIDGET(tree_), GTK_WIDGET(shell_->Bridge()->View()), x, y, &pageX, &pageY));
  const std::string last = std::to_string(pageX) + "," + std::to_string(pageY);
  EXPECT_TRUE(gui::WaitUntil([&] { return Call(u"mouse_moves").ends_with(last); }, 5000)) << Call(u"mouse_moves");
  gui::SendPointerEvent(tree_, GDK_BUTTON_RELEASE, toX, toY, 1, GDK_BUTTON1_MASK);
  EXPECT_EQ(Call(u"event_log"),
            "OnNodeSelected(tools, 12)\nOnEnableDragging(1)\nOnDrop(tools, 12)\nOnEnableDragging(0)");
}

// The view shows the last page until the new one has painted itself; the
// outline, shown as soon as the new page embeds it, must never stand on it.
TEST_F(OutlinePageTest, TheOutlineNeverStandsOnThePreviousPage) {
  WebKitWebView* view = shell_->Bridge()->View();
  gchar* start = g_filename_to_uri((fs::path(QV_STAGE_DIR) / "file/browser/index.htm").c_str(), nullptr, nullptr);
  webkit_web_view_load_uri(view, start);
  g_free(start);
  ASSERT_TRUE(gui::WaitUntil(
      [&] { return !webkit_web_view_is_loading(view) && !shell_->Bridge()->EmbeddedWidget("outline"); }));
  // Left of where the outline will stand: the start page's file panel, later the outline page's background.
  const int x = 5, y = 300;
  std::optional<gui::Rgb> previous;
  // Painted once uncovered and as it stays for a while.
  const auto painted = [&] {
    gui::WaitUntil([&] { return !shell_->Bridge()->Covered(); }, 10000);
    const gint64 until = g_get_monotonic_time() + 300 * 1000;
    gui::WaitUntil([&] { return g_get_monotonic_time() > until; });
  };
  painted();
  previous = gui::ReadPixel(GTK_WIDGET(view), x, y);
  ASSERT_TRUE(previous);

  // Every frame drawn from the outline's first: what it shows beside the outline.
  struct Frames {
    qvweb::PageBridge* bridge;
    std::vector<gui::Rgb> beside;
  } frames{shell_->Bridge(), {}};
  GdkFrameClock* clock = gtk_widget_get_frame_clock(shell_->MainWindow());
  const gulong watch = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                          auto* f = static_cast<Frames*>(data);
                                          GtkWidget* outline =
                                              f->bridge->Connected() ? f->bridge->EmbeddedWidget("outline") : nullptr;
                                          if (outline && gtk_widget_get_mapped(outline))
                                            if (const auto pixel = gui::ReadPixel(f->bridge->WebView(), 5, 300))
                                              f->beside.push_back(*pixel);
                                        }),
                                        &frames);
  webkit_web_view_load_uri(view, OutlineUri().c_str());
  const bool loaded =
      gui::WaitUntil([&] { return !webkit_web_view_is_loading(view) && !frames.beside.empty(); }, 20000);
  painted();
  g_signal_handler_disconnect(clock, watch);
  ASSERT_TRUE(loaded);
  EXPECT_NE(gui::ReadPixel(GTK_WIDGET(view), x, y), previous);
  EXPECT_EQ(std::count(frames.beside.begin(), frames.beside.end(), *previous), 0) << "of " << frames.beside.size();
}

}  // namespace
