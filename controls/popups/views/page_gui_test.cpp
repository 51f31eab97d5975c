// The popup objects from a page on the browser host: a stand-in page
// creates them with new ActiveXObject; a message box owned by the main
// window is answered from native code and its answer reaches the page; the
// popup menu's OnClick reaches the page's handler before PopUp returns;
// the controls embedded in the page take keys and tell the page.
#include <gtest/gtest.h>

#include <filesystem>

#include <webkit2/webkit2.h>
#include "compat/classes/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/webhost/testing/page_script.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"
#include "shell/app/cntContIFace.h"
#include "shell/app/testing/cntShellPage.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Variant;

class PopupsPageTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    const fs::path root = folder_.Path();
    const fs::path pages = fs::path(QV_TEST_DATA_DIR) / "browser";
    // The pages must lie in the installation root before the shell starts, because the shell is
    // given that root as its start folder. A fatal failure while starting ends SetUp at once.
    qvtest::MakeInstallationRoot(
        root, {pages / "index.htm", pages / "dialog.htm", pages / "plain.htm", pages / "html_dialog.htm"});
    ASSERT_NO_FATAL_FAILURE(qvtest::StartShell(shell_, cntStartInfo{u"", false, "/x/sys/exec/quorvel", root}));
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the shell ends while the fixture's base is still in place.
    qvtest::StopShell(shell_);
    PopupsGuiTest::TearDown();
  }
  std::string Call(const char16_t* name, std::vector<Variant> args = {}) {
    return qvtest::CallPage(*shell_, name, std::move(args));
  }
  // The web dialog's window while it is shown, and its page's title.
  static GtkWindow* WebDialog() {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    // The loop runs to the end, so with several matches the last one counts. A window without a
    // role is no match, as g_strcmp0 accepts null.
    for (GList* w = windows; w; w = w->next) {
      GtkWindow* window = GTK_WINDOW(w->data);
      if (gtk_widget_get_visible(GTK_WIDGET(window)) && !g_strcmp0(gtk_window_get_role(window), "qvlWebDialog"))
        found = window;
    }
    g_list_free(windows);
    return found;
  }
  static std::string PageTitle(GtkWindow* window) {
    // No window, no web view and no title yet all give an empty string, so a wait can poll this
    // while the page is still loading.
    GtkWidget* view = window ? FindWidget(GTK_WIDGET(window), WEBKIT_TYPE_WEB_VIEW) : nullptr;
    const char* title = view ? webkit_web_view_get_title(WEBKIT_WEB_VIEW(view)) : nullptr;
    return title ? title : "";
  }
  static GdkRectangle Frame(GtkWindow* window) {
    GdkRectangle r{};
    // Measures the window with the window manager's decorations, in root coordinates. The window
    // must be realized, or there is no GdkWindow to ask.
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &r);
    return r;
  }
  static std::string Evaluate(GtkWidget* view, const char* script) {
    return EvaluateInPage(WEBKIT_WEB_VIEW(view), script);
  }
  qvcom::ComPtr<cntContIFace> shell_;
};

TEST_F(PopupsPageTest, APageCreatesTheObjectsAndGetsTheirAnswersAndEvents) {
  EXPECT_EQ(Call(u"create_all"), "object|object|object|object|1, 0, 11, 2|1, 0, 11, 2|1, 0, 11, 2|36");

  GtkWindow* owner = nullptr;
  // Registered before the call, as "ask" comes back only once the box is answered. The owner is
  // read while the box is still open, and the No button reaches the page as 7.
  WhenDialog("Quorvel", [&](GtkDialog* box) {
    owner = gtk_window_get_transient_for(GTK_WINDOW(box));
    qvgtk::PressDialogButton(box, qvgtk::kButtonNo);
  });
  EXPECT_EQ(Call(u"ask"), "7");
  EXPECT_EQ(owner, GTK_WINDOW(shell_->MainWindow()));

  // The menu without an owner of its own belongs to the main window.
  GtkWidget* attachedTo = nullptr;
  // The first function waits until a menu is on screen. The second notes the widget it is attached
  // to, which has to happen before the key press closes it.
  When(
      [] {
        GList* windows = gtk_window_list_toplevels();
        bool shown = false;
        for (GList* w = windows; w; w = w->next)
          shown |= gtk_widget_get_mapped(GTK_WIDGET(w->data)) && FindWidget(GTK_WIDGET(w->data), GTK_TYPE_MENU);
        g_list_free(windows);
        return shown;
      },
      [&] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
          if (GtkWidget* menu = FindWidget(GTK_WIDGET(w->data), GTK_TYPE_MENU))
            if (gtk_widget_get_mapped(menu)) attachedTo = gtk_menu_get_attach_widget(GTK_MENU(menu));
        g_list_free(windows);
        PressKey(GDK_KEY_e);  // the access key of "&Eight"
      });
  // The page's function returns what its OnClick handler received, so "8" also shows that the
  // handler ran before PopUp returned.
  EXPECT_EQ(Call(u"pop_up"), "8");
  EXPECT_EQ(attachedTo, shell_->MainWindow());
}

TEST_F(PopupsPageTest, TheEmbeddedEditBoxCleansFiltersAndTellsThePage) {
  EXPECT_EQ(Call(u"edit_setup"), "1.5");
  GtkWidget* entry = nullptr;
  // The widget may not be there at first, so each poll asks for it again and keeps it in entry.
  // Keys can reach it only once it is mapped.
  ASSERT_TRUE(
      WaitUntil([&] { return (entry = shell_->Bridge()->EmbeddedWidget("edit")) && gtk_widget_get_mapped(entry); }));
  ASSERT_TRUE(GTK_IS_ENTRY(entry));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "1.5");

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(entry);
  Settle();
  // From "1.5" the 0 is accepted and gives "1.50". The second period and the letter are refused
  // and leave the text alone.
  for (unsigned key : {GDK_KEY_End, GDK_KEY_0, GDK_KEY_period, GDK_KEY_a}) PressKey(key);
  Settle();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "1.50");
  // Moving the focus to the page ends the edit, and the trailing zero goes: "1.50" becomes "1.5".
  gtk_widget_grab_focus(GTK_WIDGET(shell_->Bridge()->View()));
  Settle();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "1.5");
  EXPECT_TRUE(WaitUntil([&] { return Call(u"edit_events").find("lost") != std::string::npos; }));
  // The page hears of the cleaned value as a change before it hears of the lost focus, and "1.50"
  // is never reported.
  EXPECT_EQ(Call(u"edit_events"), "change 1.5|set|change 1.5|lost 1.5");
}

TEST_F(PopupsPageTest, TheEmbeddedComboBoxSelectsAheadAndTellsThePageOfPicks) {
  EXPECT_EQ(Call(u"combo_setup"), "1|3|alpha|2");
  GtkWidget* held = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (held = shell_->Bridge()->EmbeddedWidget("combo")) && gtk_widget_get_mapped(held); }));
  // The embedded widget is the view's outer box, which stays through a change of style; the combo
  // box has to be searched for inside it.
  GtkComboBox* combo = GTK_COMBO_BOX(FindWidget(held, GTK_TYPE_COMBO_BOX));
  ASSERT_TRUE(combo);
  EXPECT_EQ(gtk_combo_box_get_active(combo), 1);

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(GTK_WIDGET(combo));
  Settle();
  // The walk starts with the pinned Gamma, which is at or after "b".
  PressKey(GDK_KEY_b);
  // The selection may move only after the type-ahead timer has run out, so it is waited for rather
  // than checked at once.
  EXPECT_TRUE(WaitUntil([&] { return gtk_combo_box_get_active(combo) == 0; }, 3000));
  PressKey(GDK_KEY_Down);  // the user's own pick
  PressKey(GDK_KEY_Tab);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"combo_events").find("tab") != std::string::npos; }));
  // Down goes from entry 0 back to 1, the user's pick of alpha. The earlier move from 1 to 0 by
  // type-ahead is not in the list, because the control selects silently.
  EXPECT_EQ(Call(u"combo_events"), "alpha=a|tab");
}

TEST_F(PopupsPageTest, TheWebDialogHandsItsPageTheArgumentAfterEachLoadAndReusesItsWindow) {
  EXPECT_EQ(Call(u"web_dialog", {Variant(u"dialog.htm"), Variant(u"first"), Variant(1)}), "1");
  GtkWindow* dialog = nullptr;
  // The title, which the page builds from the argument, tells when the page has loaded and
  // received it. WebDialog is asked again on each poll, as the window may appear late.
  ASSERT_TRUE(WaitUntil([&] { return (dialog = WebDialog()) && PageTitle(dialog) == "1 first"; }, 20000));
  EXPECT_STREQ(gtk_window_get_title(dialog), "Web dialog");
  EXPECT_EQ(gtk_window_get_transient_for(dialog), GTK_WINDOW(shell_->MainWindow()));
  // Gives the window manager time to place the window before its frame is measured.
  Settle();
  const GdkRectangle owner = Frame(GTK_WINDOW(shell_->MainWindow())), placed = Frame(dialog);
  // Centred on the owner: the middle of its left and right edges, less half the dialog's width. An
  // owner at x 100 that is 800 wide gives (100 + 900 - 300) / 2 = 350.
  EXPECT_EQ(placed.x, (owner.x + owner.x + owner.width - 300) / 2);
  EXPECT_EQ(placed.y, (owner.y + owner.y + owner.height - 200) / 2);
  EXPECT_EQ(placed.width, 300);
  EXPECT_EQ(placed.height, 200);

  // Again, with a native object the page calls: the same window.
  EXPECT_EQ(Call(u"web_dialog_with_object"), "1");
  // Reads the title through the earlier pointer; together with the comparison below, this shows
  // that the second call loaded its page into the same window.
  ASSERT_TRUE(WaitUntil([&] { return PageTitle(dialog) == "1 object"; }, 20000));
  EXPECT_EQ(WebDialog(), dialog);
  // The page in the dialog calls the native object it was handed, and the opening page reads back
  // what that left.
  EXPECT_EQ(Call(u"dialog_list_pos"), "0");

  // A page without set_parent loads as any other.
  EXPECT_EQ(Call(u"web_dialog", {Variant(u"plain.htm"), Variant(u"unused"), Variant(1)}), "1");
  ASSERT_TRUE(WaitUntil([&] { return PageTitle(dialog) == "plain"; }, 20000));
  EXPECT_EQ(Call(u"web_dialog_destroy"), "1");
  EXPECT_EQ(WebDialog(), nullptr);
  EXPECT_EQ(Call(u"web_dialog_destroy"), "1");  // nothing left to destroy
}

TEST_F(PopupsPageTest, AWebDialogWithoutOwnerIsCentredOnTheScreenAndEscClosesIt) {
  // The last argument is 0 here, where the other tests pass 1 to have the main window as owner.
  EXPECT_EQ(Call(u"web_dialog", {Variant(u"dialog.htm"), Variant(u"alone"), Variant(0)}), "1");
  GtkWindow* dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (dialog = WebDialog()) && PageTitle(dialog) == "1 alone"; }, 20000));
  Settle();
  GdkWindow* screen = gdk_get_default_root_window();
  const GdkRectangle placed = Frame(dialog);
  // The root window stands for the screen: a screen 1280 wide would put the dialog at (1280 - 300)
  // / 2 = 490.
  EXPECT_EQ(placed.x, (gdk_window_get_width(screen) - 300) / 2);
  EXPECT_EQ(placed.y, (gdk_window_get_height(screen) - 200) / 2);
  // Escape goes to the window that has the focus, so the dialog must have it first.
  ASSERT_TRUE(FocusWindow(GTK_WIDGET(dialog)));
  PressKey(GDK_KEY_Escape);
  EXPECT_TRUE(WaitUntil([&] { return WebDialog() == nullptr; }));
}

// A dialog's URL that leads out of the browser folder, by an escaped
// separator or escaped dots (WebKit resolves them only when it opens the
// file) or by a link in the folder: the page shown gets nothing of the program.
TEST_F(PopupsPageTest, DialogPagesOutsideTheBrowserFolderGetNothing) {
  const fs::path root = folder_.Path();
  // The page is put one level above the browser folder, where each of the names below leads.
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "compat/webhost/testdata/outside.htm", root / "file/outside.htm");
  // A relative link target counts from the folder the link is in, so this one points to
  // file/outside.htm.
  fs::create_symlink("../outside.htm", root / "file/browser/link-outside.htm");
  const char16_t* const waysOut[] = {u"..%2foutside.htm", u"..%2Foutside.htm", u"%2e%2e%2foutside.htm",
                                     u"link-outside.htm"};
  for (const char16_t* name : waysOut) {
    // Adds the name in use to a failure message, as the four rounds share the same checks.
    SCOPED_TRACE(qvcom::Bstr(name).ToUtf8());
    EXPECT_EQ(Call(u"web_dialog", {Variant(name), Variant(u"x"), Variant(1)}), "1");
    GtkWindow* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = WebDialog()) && PageTitle(dialog) == "outside"; }, 20000));
    // The probe reports two values, and both must be undefined in a page from outside the folder.
    EXPECT_EQ(Evaluate(FindWidget(GTK_WIDGET(dialog), WEBKIT_TYPE_WEB_VIEW), "probe()"), "undefined,undefined");
    // Closing the window in each round keeps the next wait from being met by the title "outside"
    // of the page before.
    EXPECT_EQ(Call(u"web_dialog_destroy"), "1");

    std::string probe;
    // The same check for the modal dialog. The probe has to run inside the callback, since the
    // call below returns only after the dialog closes. If the dialog never came, probe would stay
    // empty and the comparison would fail.
    WhenDialog("outside", [&](GtkDialog* modal) {
      probe = Evaluate(FindWidget(GTK_WIDGET(modal), WEBKIT_TYPE_WEB_VIEW), "probe()");
      gtk_dialog_response(modal, GTK_RESPONSE_DELETE_EVENT);
    });
    Call(u"qvl_dialog", {Variant(name)});
    EXPECT_EQ(probe, "undefined,undefined");
  }
}

TEST_F(PopupsPageTest, TheHtmlDialogGetsItsArgumentsAndGivesBackItsReturnValue) {
  int width = 0, height = 0;
  // The argument shows in the page's title, by which the dialog is found. Its size has to be taken
  // here, as the window is gone once the call returns.
  WhenDialog("HTML hello", [&](GtkDialog* dialog) {
    gtk_window_get_size(GTK_WINDOW(dialog), &width, &height);
    GtkWidget* view = FindWidget(GTK_WIDGET(dialog), WEBKIT_TYPE_WEB_VIEW);
    // Starts the page's finish() without a callback, because its result is not needed here: the
    // return value arrives through the "html_dialog" call.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), "finish()", -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  });
  EXPECT_EQ(Call(u"html_dialog", {Variant(u"hello"), Variant(u"dialogWidth:360px;dialogHeight:240px")}), "got hello");
  EXPECT_EQ(width, 360);
  EXPECT_EQ(height, 240);

  // The close box: the value as the page left it.
  WhenDialog("HTML again", [](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT); });
  // With the close box finish() is not run, so "early" is what the page had set as its return
  // value before that.
  EXPECT_EQ(Call(u"html_dialog", {Variant(u"again"), Variant(u"")}), "early");
}

}  // namespace
