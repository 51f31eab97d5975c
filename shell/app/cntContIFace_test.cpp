// The shell's automation object with its window and a page, under the GUI
// test harness: what the page gets from window.external, the key routing
// with keys typed through XTEST, the test hooks on dialogs, and closing.
#include "shell/app/cntShellTest.h"

#include <filesystem>
#include <fstream>

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include "compat/classes/component_library.h"
#include "compat/gtk/message_box.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "shell/app/cntMenuBarView.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::HRESULT;
using qvcom::Variant;

TEST_F(ShellTest, PageGetsTheObjectsResults) {
  // The page joins its answers with semicolons and the whole text is compared at once, so a
  // changed value, a missing field or a new order fails here. The failure code is built from the
  // constant instead of being typed as digits.
  EXPECT_EQ(Call(u"results"), "Access to Advanced Data;[];" + std::to_string(qvcom::E_FAIL) +
                                  ";524;[];/some/file.qvl;0;3,0,2,5;Ctrl+Shift+N;3, 0, 2, 5");
}

TEST_F(ShellTest, KeysReachHandlersByTheRoutingRules) {
  struct Case {
    const char* name;
    unsigned keyval, modifiers;
    const char16_t* code;  // the handler's action, or null for none
    Variant answer;
    int runs;  // handler runs per press
    bool pageSeesKey;
    int keyCode;  // as the page would see it
  };
  // The answers cover the routing choices. True, the number 0 and no value at all consume the key;
  // false passes Ctrl+C and Up on to the page. F5, Shift+F5 and Ctrl+P are kept from the page even
  // with no handler set, and Ctrl+N is kept from it although its handler answers false.
  const Case cases[] = {
      {"Ctrl+Shift+N true", GDK_KEY_n, GDK_CONTROL_MASK | GDK_SHIFT_MASK, u"SN", Variant(true), 1, false, 78},
      {"Ctrl+G number", GDK_KEY_g, GDK_CONTROL_MASK, u"PS", Variant(std::int32_t{0}), 1, false, 71},
      {"Ctrl+Shift+O nothing", GDK_KEY_o, GDK_CONTROL_MASK | GDK_SHIFT_MASK, u"SL", Variant(), 1, false, 79},
      {"Ctrl+C false", GDK_KEY_c, GDK_CONTROL_MASK, u"EC", Variant(false), 1, true, 67},
      {"Up false", GDK_KEY_Up, 0, u"MU", Variant(false), 1, true, 38},
      {"F5 no handler", GDK_KEY_F5, 0, nullptr, Variant(), 0, false, 116},
      {"Shift+F5 no handler", GDK_KEY_F5, GDK_SHIFT_MASK, nullptr, Variant(), 0, false, 116},
      {"Ctrl+P no handler", GDK_KEY_p, GDK_CONTROL_MASK, nullptr, Variant(), 0, false, 80},
      {"Ctrl+N false", GDK_KEY_n, GDK_CONTROL_MASK, u"ON", Variant(false), 1, false, 78},  // dropped all the same
      {"Insert true", GDK_KEY_Insert, 0, u"AI", Variant(true), 1, false, 45},
  };
  // The page must hold the focus here: with a text control focused, a key such as Ctrl+C would go
  // to that control and its handler would not run.
  ASSERT_TRUE(FocusPage());
  for (const Case& c : cases) {
    Call(u"reset");
    if (c.code) Call(u"handle", {Variant(c.code), c.answer});
    PressKey(c.keyval, c.modifiers);
    Settle();
    if (c.code) {
      EXPECT_EQ(Runs(c.code), c.runs) << c.name;
    }
    // The text is searched for the key code, not compared whole, because pressing Ctrl or Shift
    // can leave entries of its own.
    const std::string seen = Call(u"keys_seen");
    EXPECT_EQ(seen.find(std::to_string(c.keyCode)) != std::string::npos, c.pageSeesKey) << c.name << ": " << seen;
  }
}

// Focus decides who owns a key. An entry inside the main window keeps its editing keys but lets
// other shortcuts through, while a separate dialog window lets none reach the handlers.
TEST_F(ShellTest, AControlsAndADialogsKeysAreTheirOwn) {
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_halign(entry, GTK_ALIGN_START);
  gtk_widget_set_valign(entry, GTK_ALIGN_END);
  // Laid over the page's own widget, the entry shares the main window with the page, so the keys
  // typed below still arrive through that window's key routing.
  gtk_overlay_add_overlay(GTK_OVERLAY(shell_->Bridge()->Widget()), entry);
  gtk_widget_show(entry);
  Call(u"handle", {Variant(u"EC"), Variant(true)});
  Call(u"handle", {Variant(u"SN"), Variant(true)});
  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(entry);
  Settle();
  PressKey(GDK_KEY_c, GDK_CONTROL_MASK);  // the control copies: not offered
  PressKey(GDK_KEY_n, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  // Both handlers would answer true, so the difference lies in the routing: Ctrl+C stays with the
  // entry and gives 0 runs, Ctrl+Shift+N is offered and gives 1.
  EXPECT_EQ(Runs(u"EC"), 0);
  EXPECT_EQ(Runs(u"SN"), 1);
  // A dialog is a window of its own: shortcuts never fire there.
  qvgtk::MessageBoxSpec spec;
  spec.caption = u"Keys";
  spec.text = u"A box";
  spec.owner = GTK_WINDOW(shell_->MainWindow());
  GtkWidget* box = qvgtk::ShowMessageBox(spec, [](qvgtk::DialogButton) {});
  ASSERT_TRUE(FocusWindow(box));
  PressKey(GDK_KEY_n, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  // The count runs on from the entry's part of the test, so 1 means that the press in the box
  // added nothing.
  EXPECT_EQ(Runs(u"SN"), 1);
  gtk_widget_destroy(box);
}

TEST_F(ShellTest, PageCallsToTheShortcutTable) {
  Call(u"handle", {Variant(u"AI"), Variant(true)});
  // ProcessAccelerator runs the handler before it returns ...
  EXPECT_EQ(Call(u"accelerate", {Variant(u"AI"), Variant(std::int32_t{0x2D})}), "0>1");
  // ... DbgFireShortcutEvent after it returned, through the routing.
  EXPECT_EQ(Call(u"fire_later", {Variant(u"AI"), Variant(std::int32_t{0x2D})}), "1>1");
  // The postponed run needs the main loop, so the second run is waited for and not read at once.
  EXPECT_TRUE(WaitUntil([&] { return Runs(u"AI") == 2; }));
}

// The window closes when the exit handler answers the number 1. The answers 0 and true keep it
// open, whether the request comes from the window's close or from Alt+F4.
TEST_F(ShellTest, ExitHandlerDecidesWhetherTheWindowCloses) {
  GtkWidget* window = shell_->MainWindow();
  Call(u"handle", {Variant(u"FE"), Variant(std::int32_t{0})});
  gtk_window_close(GTK_WINDOW(window));
  Settle();
  EXPECT_EQ(shell_->MainWindow(), window);
  ASSERT_TRUE(FocusPage());
  Call(u"handle", {Variant(u"FE"), Variant(true)});  // true is not 1
  PressKey(GDK_KEY_F4, GDK_MOD1_MASK);
  // One run came from the close request and one from Alt+F4; setting a new answer for the action
  // did not restart its count.
  EXPECT_EQ(Runs(u"FE"), 2);
  EXPECT_EQ(shell_->MainWindow(), window);
  Call(u"handle", {Variant(u"FE"), Variant(std::int32_t{1})});
  PressKey(GDK_KEY_F4, GDK_MOD1_MASK);
  // Closing finishes in the main loop after the key press. The local window pointer is stale from
  // then on, so the shell is asked for its window instead.
  EXPECT_TRUE(WaitUntil([&] { return shell_->MainWindow() == nullptr; }));
}

TEST_F(ShellTest, AConfirmLeftOpenHoldsASynchronousCallUntilAnswered) {
  // The function is posted without waiting for its result. A waiting call would stay here until
  // the confirm is answered, before the timer below exists.
  ASSERT_EQ(shell_->Bridge()->PostFunction(u"ask", {}), qvcom::S_OK);
  GtkDialog* box = WaitForDialog("Quorvel");
  ASSERT_NE(box, nullptr);
  // Answer the box a little later, from the main loop the call waits in.
  g_timeout_add(
      200,
      [](gpointer) -> gboolean {
        if (GtkDialog* d = qvgtk::FindDialogByTitle("Quorvel")) qvgtk::PressDialogButton(d, qvgtk::kButtonYes);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  // No handler was set for this code, so the answer is a plain "0". What counts is that the call
  // returns at all, and that the box is gone by then.
  EXPECT_EQ(Call(u"runs_of", {Variant(u"XX")}), "0");
  EXPECT_EQ(qvgtk::FindDialogByTitle("Quorvel"), nullptr);
}

// Button words are matched with their case: "ok" is not a known word, while "YES" is known but
// this box has no such button. The two failures are reported with different texts. The box is
// expected to end with OK in all three rows.
TEST_F(ShellTest, DialogHooksFindBoxesByTitleAndPressButtonsByWord) {
  struct Case {
    const char16_t* word;
    qvgtk::DialogButton answer;
    const char* report;
  } cases[] = {{u"OK", qvgtk::kButtonOk, nullptr},
               {u"ok", qvgtk::kButtonOk, "Button 'ok' is unknown"},
               {u"YES", qvgtk::kButtonOk, "Button 'YES' was not found"}};
  for (const Case& c : cases) {
    // A GLib timer takes a plain function and one pointer, so the test, the row and the results
    // travel in this struct. It lives on the stack and must outlast the timer, which removes
    // itself once it has found the box.
    struct Pending {
      ShellTest* test;
      const Case* c;
      HRESULT hr = qvcom::S_OK;
      std::string report = {};
    } pending{this, &c};
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Pending*>(data);
          // The timer is set before the box exists, so it tries again every 50 ms until the title
          // is found.
          if (!qvgtk::FindDialogByTitle("Hooked")) return G_SOURCE_CONTINUE;
          p->hr = p->test->Hook(u"DbgClickDialogButton", {Variant(u"Hooked"), Variant(p->c->word)});
          p->report = p->test->Reported();
          return G_SOURCE_REMOVE;
        },
        &pending);
    qvgtk::MessageBoxSpec spec;
    spec.caption = u"Hooked";
    spec.text = u"Press me";
    // This blocks in a nested main loop, where the timer fires, so the hook's result is ready to
    // check once the call returns.
    EXPECT_EQ(qvgtk::RunMessageBox(spec), c.answer);
    if (c.report) {
      EXPECT_TRUE(qvcom::Failed(pending.hr));
      EXPECT_NE(pending.report.find(c.report), std::string::npos) << pending.report;
    } else {
      EXPECT_EQ(pending.hr, qvcom::S_OK);
    }
  }
  EXPECT_TRUE(qvcom::Failed(Hook(u"DbgClickDialogButton", {Variant(u"Nowhere"), Variant(u"OK")})));
  EXPECT_NE(Reported().find("Dialog 'Nowhere' was not found"), std::string::npos);
}

TEST_F(ShellTest, FileChooserTakesThePathAndOpens) {
  qvtest::TempFolder files;
  const fs::path file = files.Path() / "part.cut";
  // An open chooser picks an existing file, so it is written first. The temporary stream closes at
  // the end of the statement.
  std::ofstream(file) << "x";
  GtkWidget* chooser = gtk_file_chooser_dialog_new("Open it", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                   GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  struct Pending {
    ShellTest* test;
    std::string path;
  } pending{this, file.string()};
  g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        if (!qvgtk::FindDialogByTitle("Open it")) return G_SOURCE_CONTINUE;
        p->test->Hook(u"DbgSetDialogFilePath", {Variant(u"Open it"), Variant(qvtext::Utf8ToUtf16(p->path))});
        // The path has to be set before the button is pressed, since the press ends the dialog
        // with whatever file is chosen then.
        p->test->Hook(u"DbgClickDialogButton", {Variant(u"Open it"), Variant(u"OPEN")});
        return G_SOURCE_REMOVE;
      },
      &pending);
  EXPECT_EQ(gtk_dialog_run(GTK_DIALOG(chooser)), GTK_RESPONSE_ACCEPT);
  gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
  EXPECT_STREQ(chosen, file.c_str());
  g_free(chosen);
  gtk_widget_destroy(chooser);
}

TEST_F(ShellTest, ResizeTrackingGivesThePointInTheAreaBelowTheMenuBar) {
  EXPECT_EQ(Call(u"start_resize"), "1");
  GtkAllocation menu{};
  gtk_widget_get_allocation(shell_->MenuBar()->Widget(), &menu);
  // With a menu bar of no height, window and client coordinates would agree and the conversion
  // would go untested.
  ASSERT_GT(menu.height, 0);
  // Pressed at window point (200,250), moved to (210,260), released there.
  GdkDisplay* display = gdk_display_get_default();
  GdkEvent* motion = gdk_event_new(GDK_MOTION_NOTIFY);
  // Freeing an event also releases its window, so each event made by hand takes a reference of its
  // own.
  motion->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(shell_->MainWindow())));
  motion->motion.x = 210;
  motion->motion.y = 260;
  gdk_event_set_device(motion, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
  gtk_main_do_event(motion);
  GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
  release->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(shell_->MainWindow())));
  release->button.button = 1;
  release->button.x = 210;
  release->button.y = 260;
  gdk_event_set_device(release, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
  gtk_main_do_event(release);
  // Tracking has ended: a further move reaches the page no more.
  gtk_main_do_event(motion);
  gdk_event_free(motion);
  gdk_event_free(release);
  // Only y shifts, by the menu bar's top and height: for a bar at 0 that is 25 high, window point
  // (210,260) becomes "210,235".
  const std::string point = "210," + std::to_string(260 - menu.y - menu.height);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"resized_text").find("complete") != std::string::npos; }));
  // The exact text also proves that the second move was ignored, as it would have added another
  // "now" entry.
  EXPECT_EQ(Call(u"resized_text"), "now " + point + "|complete " + point);
}

TEST_F(ShellTest, FilesDraggedOntoTheWindowGoToTheLoader) {
  qvtest::TempFolder files;
  // These files are not created: the drag carries their names as URIs. All three must arrive, in
  // this order, whatever their extension.
  const std::vector<std::string> paths = {(files.Path() / "a.qvopt").string(), (files.Path() / "b.cut").string(),
                                          (files.Path() / "c.txt").string()};
  // A window of our own to drag the files from.
  GtkWidget* source = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(source), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(source), 120, 120);
  GtkWidget* handle = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(source), handle);
  static const GtkTargetEntry kTargets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(handle, GDK_BUTTON1_MASK, kTargets, 1, GDK_ACTION_COPY);
  g_signal_connect(handle, "drag-data-get",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer p) {
                     const auto* list = static_cast<const std::vector<std::string>*>(p);
                     // GTK expects a list of URIs ended by a null pointer and copies it, so the
                     // strings are freed afterwards; g_free accepts the final null.
                     std::vector<gchar*> uris;
                     for (const std::string& path : *list)
                       uris.push_back(g_filename_to_uri(path.c_str(), nullptr, nullptr));
                     uris.push_back(nullptr);
                     gtk_selection_data_set_uris(data, uris.data());
                     for (gchar* u : uris) g_free(u);
                   }),
                   const_cast<std::vector<std::string>*>(&paths));
  gtk_widget_show_all(source);
  // The splash stands over the middle of the screen until it goes.
  ASSERT_TRUE(WaitUntil([&] { return shell_->Splash() == nullptr; }, 5000));
  ASSERT_TRUE(FocusWindow(source));
  // The main window's page lies to the right of the source window.
  int mx = 0, my = 0, mw = 0, mh = 0;
  gtk_window_get_position(GTK_WINDOW(shell_->MainWindow()), &mx, &my);
  gtk_window_get_size(GTK_WINDOW(shell_->MainWindow()), &mw, &mh);
  // The main window may overlap the source, and the press at (60,60) must land on the source's
  // handle.
  gdk_window_raise(gtk_widget_get_window(source));
  Settle();
  MovePointer(60, 60);
  PressButton(true);
  // The pointer goes from (60,60) to (360,260) in steps of 30 by 20. The first step already passes
  // GTK's default drag threshold, and settling after each one lets the main loop start and follow
  // the drag.
  for (int step = 1; step <= 10; ++step) {
    MovePointer(60 + step * 30, 60 + step * 20);
    Settle();
  }
  MovePointer(mx + mw / 2, my + mh / 2);
  // The target has to answer the drag's arrival before the button goes up, or the release would
  // count as a drop nobody accepted.
  Settle();
  PressButton(false);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"loaded_files") != ""; }, 5000));
  EXPECT_EQ(Call(u"loaded_files"), paths[0] + "|" + paths[1] + "|" + paths[2]);
  gtk_widget_destroy(source);
}

}  // namespace
