// The progress dialog under the harness: at its point without taking the
// focus, the bar following Value, Cancel firing inside a Value call and
// leaving it open, Enter and the owner's end closing it.
#include <gtest/gtest.h>

#include "compat/gtk/window_handles.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"

namespace {

using namespace qvtest::gui;
using qvcom::Bstr;

// Fixture with one progress dialog object and a log of its events. The dialog is not modal:
// ShowProgressDialog returns at once, and the tests then work on the open window.
class ProgressGuiTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    dialog_ = Create<IqvlDialog>(u"QvlPopups.qvlDialog");
    events_ = Listen(dialog_.Get(), IqvlDialogEvents::iid);
  }
  void TearDown() override {
    // Closes a dialog that a test left open before the base is torn down. The pointer is null
    // after the test that releases the object.
    if (dialog_) dialog_->HideProgressDialog();
    PopupsGuiTest::TearDown();
  }
  GtkDialog* Shown(const char* title) {
    GtkDialog* dialog = WaitForDialog(title);
    // A missing dialog is recorded here without ending the test, so callers must still check the
    // result for null.
    EXPECT_NE(dialog, nullptr);
    Settle();
    return dialog;
  }
  std::int32_t IsShown() {
    // Starts at -1, so a call that writes nothing can be told from 0 (closed) and 1 (shown).
    std::int32_t shown = -1;
    dialog_->get_Shown(&shown);
    return shown;
  }
  qvcom::ComPtr<IqvlDialog> dialog_;
  qvcom::ComPtr<EventLog> events_;
};

TEST_F(ProgressGuiTest, ShowsAtItsPointWithoutTakingTheFocusAndTheBarFollowsValue) {
  // Another window takes the focus first; otherwise there would be none for the dialog to take
  // away.
  GtkWidget* page = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(page), 600, 500);
  gtk_widget_show_all(page);
  ASSERT_TRUE(FocusWindow(page));

  ASSERT_EQ(dialog_->ShowProgressDialog(230, 170, Bstr(u"Post-processing")), qvcom::S_OK);
  GtkDialog* shown = Shown("Post-processing");
  ASSERT_NE(shown, nullptr);
  const GdkPoint origin = TopLevelOrigin(GTK_WIDGET(shown));
  EXPECT_EQ(origin.x, 230);
  EXPECT_EQ(origin.y, 170);
  EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(page)));
  EXPECT_FALSE(gtk_window_is_active(GTK_WINDOW(shown)));

  GtkWidget* bar = FindWidget(GTK_WIDGET(shown), GTK_TYPE_PROGRESS_BAR);
  ASSERT_NE(bar, nullptr);
  dialog_->put_Value(40);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)), 0.4);
  // Values are percentages held to the bar's range: 40 gives 0.4, while 150 gives 1.0 and not 1.5.
  dialog_->put_Value(150);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)), 1.0);
  dialog_->put_DialogText(Bstr(u"Block 12 of 400"));
  Bstr text;
  dialog_->get_DialogText(&text);
  EXPECT_EQ(text, u"Block 12 of 400");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(FindWidget(GTK_WIDGET(shown), GTK_TYPE_LABEL))), "Block 12 of 400");

  dialog_->HideProgressDialog();
  EXPECT_EQ(qvgtk::FindDialogByTitle("Post-processing"), nullptr);
  gtk_widget_destroy(page);
}

TEST_F(ProgressGuiTest, CancelFiresInsideValueAndLeavesTheDialogOpen) {
  dialog_->ShowProgressDialog(10, 10, Bstr(u"Cancelable"));
  GtkDialog* shown = Shown("Cancelable");
  ASSERT_NE(shown, nullptr);
  // The click waits in the X server's queue until Value lets the views run.
  Click(ResponseButton(shown, qvgtk::kButtonCancel));
  EXPECT_TRUE(events_->events.empty());
  events_->inCall = true;
  // Each put_Value gives pending events a chance to run. The loop stops at the first event, or
  // after 50 rounds with pauses of 10 ms, about half a second.
  for (int i = 0; i < 50 && events_->events.empty(); ++i) {
    dialog_->put_Value(static_cast<std::int16_t>(i));
    g_usleep(10000);
  }
  events_->inCall = false;
  ASSERT_EQ(events_->events.size(), 1u);
  // The last field is true, so OnCancel arrived inside a put_Value call and not between two of
  // them.
  EXPECT_EQ(events_->events[0], (EventLog::Event{IqvlDialogEvents::kOnCancel, 0, true}));
  EXPECT_EQ(IsShown(), 1);
  EXPECT_NE(qvgtk::FindDialogByTitle("Cancelable"), nullptr);

  // Esc is Cancel too.
  ASSERT_TRUE(FocusWindow(GTK_WIDGET(shown)));
  PressKey(GDK_KEY_Escape);
  EXPECT_EQ(events_->events.size(), 2u);
  EXPECT_EQ(IsShown(), 1);
}

TEST_F(ProgressGuiTest, EnterEndsItSilently) {
  dialog_->ShowProgressDialog(10, 10, Bstr(u"Entered"));
  GtkDialog* shown = Shown("Entered");
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(FocusWindow(GTK_WIDGET(shown)));
  // The focus is put on Cancel on purpose: Enter would normally press the focused button, yet here
  // it must close the dialog without firing OnCancel.
  gtk_widget_grab_focus(ResponseButton(shown, qvgtk::kButtonCancel));
  PressKey(GDK_KEY_Return);
  EXPECT_EQ(IsShown(), 0);
  EXPECT_TRUE(events_->events.empty());
  EXPECT_EQ(qvgtk::FindDialogByTitle("Entered"), nullptr);
}

TEST_F(ProgressGuiTest, ItEndsWithItsOwnerAndWithTheObject) {
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(owner);
  // The owner is set before the dialog is shown, and the window is made transient for it.
  dialog_->put_ParentHWND(qvgtk::WindowHandleOf(owner));
  dialog_->ShowProgressDialog(10, 10, Bstr(u"Owned"));
  GtkDialog* shown = Shown("Owned");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), GTK_WINDOW(owner));
  gtk_widget_destroy(owner);
  PumpEvents();
  EXPECT_EQ(IsShown(), 0);

  // The same object can show a dialog again after the last one ended with its owner.
  dialog_->ShowProgressDialog(10, 10, Bstr(u"Released"));
  ASSERT_NE(Shown("Released"), nullptr);
  events_ = nullptr;
  // Nothing calls HideProgressDialog here: letting go of the object must be enough to take its
  // window down.
  dialog_ = nullptr;
  PumpEvents();
  EXPECT_EQ(qvgtk::FindDialogByTitle("Released"), nullptr);
}

}  // namespace
