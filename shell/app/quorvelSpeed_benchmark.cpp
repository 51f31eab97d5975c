// What a user of quorvel waits for, measured under the GUI harness (its own
// Xvfb, an isolated environment) on the staged installation, with the
// stand-in pages as they are installed:
//   - program start to the first painted page: the program itself started,
//     the screen read until the start page's file panel shows;
//   - click to painted outline: the start page goes to the option-file page
//     as its link does, until the outline has drawn itself filled (the
//     example, and the example with 400 more user parameters);
//   - a page's read of the program's object, through the bridge;
//   - pointer step to changed pixels: middle-button drag steps and wheel
//     notches made through XTEST on the preview, until the screen shows the
//     new view.
// The shell runs in this process as in quorvel, so the pointer's and the
// page's way through GDK, the bridge and the controls is the program's.
// Run by hand from a Release build: build/tests/quorvel_speed_bench
// [--gtest_filter=...]; figures are wall times, fastest/median/slowest.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/components/cntComponentStartup.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "controls/settingsoutline/testing/LargerExample.h"
#include "shell/app/cntContIFace.h"
#include "shell/app/testing/cntShellPage.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

namespace fs = std::filesystem;
namespace gui = qvtest::gui;
using Clock = std::chrono::steady_clock;

constexpr int kSamples = 5;
constexpr int kPointerSteps = 25;
const fs::path kStage(QV_STAGE_DIR);
const fs::path kExample = qvtest::kOutlineExample;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* what, std::vector<double> samples) {
  ASSERT_FALSE(samples.empty()) << what;
  std::sort(samples.begin(), samples.end());
  std::printf("%-44s fastest %7.1f ms  median %7.1f ms  slowest %7.1f ms  (%zu samples)\n", what, samples.front(),
              samples[samples.size() / 2], samples.back(), samples.size());
  std::fflush(stdout);
}

// Runs the main loop, without blocking, until `done` holds; false after `timeoutMs`.
bool Poll(const std::function<bool()>& done, int timeoutMs) {
  const auto start = Clock::now();
  while (!done()) {
    if (MillisecondsSince(start) > timeoutMs) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(200);
  }
  return true;
}

// The main loop run for a while, so that what one step left has settled.
void Idle(int ms) {
  const auto start = Clock::now();
  while (MillisecondsSince(start) < ms)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
}

std::string FileUri(const fs::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

// The shell in this process on the staged installation, its components
// registered as quorvel registers them.
class ShellSpeed : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered into this test's settings; servers are found relative to
    // the program's folder.
    static const char* const kLibraries[] = {"langhub.so",      "qvlProjectView.so", "qvlSettingsOutline.so",
                                             "qveMacroPad.so",  "qvlPopups.so",      "qvlKinematics.so",
                                             "qvlPathInput.so", "qvlViewport.so",    "qvlEngine.so"};
    fs::current_path(kStage / "sys/exec");
    ASSERT_TRUE(RegisterComponentLibraries(handles_, (kStage / "sys").string(), kLibraries));
    ASSERT_NO_FATAL_FAILURE(
        qvtest::StartShell(shell_, cntStartInfo{u"", false, (kStage / "sys/exec/quorvel").string(), kStage}));
    gtk_window_move(GTK_WINDOW(shell_->MainWindow()), 0, 0);
    Idle(1500);  // the splash gone
  }
  void TearDown() override {
    qvtest::StopShell(shell_);
    FreeComponentLibraries(handles_);
  }

  WebKitWebView* View() { return shell_->Bridge()->View(); }
  // The start page again, loaded and idle.
  void BackToStartPage() {
    webkit_web_view_load_uri(View(), FileUri(kStage / "file/browser/index.htm").c_str());
    ASSERT_TRUE(
        gui::WaitUntil([&] { return !webkit_web_view_is_loading(View()) && shell_->Bridge()->Connected(); }, 30000));
    Idle(300);
  }

  qvtest::TempUserSettings settings_;
  ComponentHandleList handles_;
  qvcom::ComPtr<cntContIFace> shell_;
};

int CountRows(GtkTreeModel* model, GtkTreeIter* parent) {
  int count = 0;
  GtkTreeIter child;
  for (bool more = gtk_tree_model_iter_children(model, &child, parent); more;
       more = gtk_tree_model_iter_next(model, &child))
    count += 1 + CountRows(model, &child);
  return count;
}

// When the tree first drew itself with at least `rows` rows.
struct DrawWatch {
  int rows = 0;
  bool drawn = false;
  Clock::time_point at = {};
  static gboolean OnDraw(GtkWidget* widget, cairo_t*, gpointer data) {
    auto* watch = static_cast<DrawWatch*>(data);
    if (!watch->drawn && CountRows(gtk_tree_view_get_model(GTK_TREE_VIEW(widget)), nullptr) >= watch->rows) {
      watch->drawn = true;
      watch->at = Clock::now();
    }
    return FALSE;
  }
};

class OutlineSpeed : public ShellSpeed {
 protected:
  GtkTreeView* Outline() {
    GtkWidget* widget = shell_->Bridge()->Connected() ? shell_->Bridge()->EmbeddedWidget("outline") : nullptr;
    return widget ? GTK_TREE_VIEW(gui::FindDescendant(widget, GTK_TYPE_TREE_VIEW)) : nullptr;
  }
  std::string OutlinePage(const fs::path& file) {
    gchar* escaped = g_uri_escape_string(file.c_str(), nullptr, TRUE);
    std::string uri = FileUri(kStage / "file/browser/optfile.htm") + "?file=" + escaped;
    g_free(escaped);
    return uri;
  }
  // The rows of the filled outline, from a first untimed visit.
  int FilledRows(const fs::path& file) {
    webkit_web_view_load_uri(View(), OutlinePage(file).c_str());
    GtkTreeView* tree = nullptr;
    const bool loaded = gui::WaitUntil(
        [&] {
          tree = Outline();
          return tree && qvtest::CallPage(*shell_, u"event_log").find("Loaded") != std::string::npos;
        },
        60000);
    return loaded ? CountRows(gtk_tree_view_get_model(tree), nullptr) : 0;
  }
  // From the start page's link followed to the filled outline drawn.
  double ClickToPaintedOutline(const fs::path& file, int rows) {
    BackToStartPage();
    DrawWatch watch{rows};
    GtkTreeView* watched = nullptr;
    const auto start = Clock::now();
    webkit_web_view_load_uri(View(), OutlinePage(file).c_str());
    const bool painted = Poll(
        [&] {
          if (!watched && (watched = Outline()))
            g_signal_connect_after(watched, "draw", G_CALLBACK(&DrawWatch::OnDraw), &watch);
          return watch.drawn;
        },
        60000);
    if (watched) g_signal_handlers_disconnect_by_data(watched, &watch);
    return painted ? std::chrono::duration<double, std::milli>(watch.at - start).count() : -1;
  }
  // The samples of one file, whose filled outline has more than `minimumRows` rows.
  void MeasureOutline(const char* what, const fs::path& file, int minimumRows) {
    const int rows = FilledRows(file);
    ASSERT_GT(rows, minimumRows);
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
      samples.push_back(ClickToPaintedOutline(file, rows));
      ASSERT_GT(samples.back(), 0);
    }
    Report(what, samples);
  }
};

TEST_F(OutlineSpeed, ClickToPaintedOutlineOfTheExample) {
  MeasureOutline("click to painted outline, example", kExample, 10);
}

TEST_F(OutlineSpeed, ClickToPaintedOutlineOf400MoreParameters) {
  qvtest::TempFolder folder;
  MeasureOutline("click to painted outline, 400 more parameters", qvtest::ExampleWithMoreParameters(400, folder.Path()),
                 400);
}

// What one read of the program's object costs the page: 1,000 reads of
// window.external.IsDebug timed by the page itself.
TEST_F(ShellSpeed, PageToProgramRoundTrip) {
  constexpr char kReads[] =
      "(function(){var x=window.external;x.IsDebug;var t=performance.now();"
      "for(var i=0;i<1000;++i)x.IsDebug;return performance.now()-t;})()";
  std::vector<double> samples;
  for (int i = 0; i < kSamples; ++i) {
    struct Outcome {
      bool done = false;
      double ms = -1;
    } outcome;
    webkit_web_view_evaluate_javascript(
        View(), kReads, -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* o = static_cast<Outcome*>(data);
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
            o->ms = jsc_value_to_double(value);
            g_object_unref(value);
          }
          o->done = true;
        },
        &outcome);
    ASSERT_TRUE(Poll([&] { return outcome.done; }, 60000));
    ASSERT_GT(outcome.ms, 0);
    samples.push_back(outcome.ms / 1000.0);
  }
  Report("page to program round trip (one read)", samples);
}

// The pixels of a widget's middle part as the screen shows them.
std::vector<guchar> MiddlePixels(GtkWidget* widget) {
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), width / 4, height / 4, width / 2, height / 2);
  if (!pixbuf) return {};
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<guchar> pixels(data, data + gdk_pixbuf_get_byte_length(pixbuf));
  g_object_unref(pixbuf);
  return pixels;
}

class PreviewSpeed : public ShellSpeed {
 protected:
  GtkWidget* OpenPreview() {
    webkit_web_view_load_uri(View(), FileUri(kStage / "file/browser/viewport.htm").c_str());
    GtkWidget* preview = nullptr;
    gui::WaitUntil(
        [&] {
          preview = shell_->Bridge()->EmbeddedWidget("preview");
          return preview && gtk_widget_get_mapped(preview) && gtk_widget_get_allocated_width(preview) > 100;
        },
        30000);
    Idle(2000);  // meshes read, the first frames drawn
    return preview;
  }
  // The time from a pointer action through XTEST to the screen changing.
  double StepToChangedPixels(GtkWidget* preview, const std::function<void(Display*)>& act) {
    Display* display = gdk_x11_get_default_xdisplay();
    const std::vector<guchar> before = MiddlePixels(preview);
    const auto start = Clock::now();
    act(display);
    XFlush(display);
    const bool changed = Poll([&] { return MiddlePixels(preview) != before; }, 5000);
    const double ms = MillisecondsSince(start);
    Idle(60);
    return changed ? ms : -1;
  }
};

TEST_F(PreviewSpeed, PointerStepToChangedPixels) {
  GtkWidget* preview = OpenPreview();
  ASSERT_NE(preview, nullptr);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(preview), &x, &y);
  GtkAllocation area;
  gtk_widget_get_allocation(preview, &area);
  // Coordinates of the widget's own window (it may have none of its own).
  if (!gtk_widget_get_has_window(preview)) x += area.x, y += area.y;
  const int cx = x + area.width / 2 - 120, cy = y + area.height / 2;
  Display* display = gdk_x11_get_default_xdisplay();
  XTestFakeMotionEvent(display, -1, cx, cy, CurrentTime);
  XFlush(display);
  Idle(200);

  std::vector<double> drag, wheel;
  XTestFakeButtonEvent(display, 2, True, CurrentTime);
  Idle(100);
  for (int i = 1; i <= kPointerSteps; ++i) {
    drag.push_back(
        StepToChangedPixels(preview, [&](Display* d) { XTestFakeMotionEvent(d, -1, cx + 10 * i, cy, CurrentTime); }));
    ASSERT_GT(drag.back(), 0) << "drag step " << i;
  }
  XTestFakeButtonEvent(display, 2, False, CurrentTime);
  Idle(200);
  for (int i = 0; i < kPointerSteps; ++i) {
    // Away from the machine, then back: the view never leaves the distance range.
    const unsigned button = i % 2 ? 4 : 5;
    wheel.push_back(StepToChangedPixels(preview, [&](Display* d) {
      XTestFakeButtonEvent(d, button, True, CurrentTime);
      XTestFakeButtonEvent(d, button, False, CurrentTime);
    }));
    ASSERT_GT(wheel.back(), 0) << "wheel step " << i;
  }
  Report("preview drag step to changed pixels", drag);
  Report("preview wheel step to changed pixels", wheel);
}

// The start page's file panel (#1f4e79) on at least a few points of a grid
// over the screen.
bool StartPageShown() {
  GdkWindow* root = gdk_get_default_root_window();
  const int width = gdk_window_get_width(root), height = gdk_window_get_height(root);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
  if (!pixbuf) return false;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  int hits = 0;
  for (int y = 0; y < height; y += 8)
    for (int x = 0; x < width; x += 8) {
      const guchar* p = data + y * stride + x * channels;
      hits += p[0] == 0x1f && p[1] == 0x4e && p[2] == 0x79;
    }
  g_object_unref(pixbuf);
  return hits >= 100;
}

TEST(StartSpeed, ProgramStartToFirstPaintedPage) {
  std::vector<double> samples;
  const std::string program = (kStage / "sys/exec/quorvel").string();
  for (int i = 0; i < kSamples; ++i) {
    ASSERT_FALSE(StartPageShown());
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const bool shown = Poll(&StartPageShown, 60000);
    const double ms = MillisecondsSince(start);
    // With QV_SHOTS_DIR set, the screen as the first start page shows.
    if (const char* dir = std::getenv("QV_SHOTS_DIR"); dir && shown && i == 0)
      gui::SaveScreen(std::string(dir) + "/start-first-painted-page.png");
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(shown);
    samples.push_back(ms);
    Idle(500);
  }
  Report("program start to first painted page", samples);
}

}  // namespace
