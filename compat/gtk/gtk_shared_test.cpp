// The shared GTK pieces (window handles, dialog buttons, message boxes) and
// the GUI test harness that the control issues build on, under the harness.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/gtk/dialog_buttons.h"
#include "compat/gtk/message_box.h"
#include "compat/gtk/window_handles.h"
#include "compat/object/connection.h"
#include "compat/object/dispatch.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/gui/test_control.h"

namespace {

using namespace qvtest::gui;
using qvgtk::DialogButton;

// The child label sits in window b, so destroying b must retire hb and hc together. After that
// each lookup gives null, whether the widget was finalised and left the table or is merely still
// in destruction.
TEST(WindowHandles, NumbersNameTheirWindowsWhileTheyLive) {
  GtkWidget* a = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* b = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* child = gtk_label_new("x");
  gtk_container_add(GTK_CONTAINER(b), child);
  const std::uint32_t ha = qvgtk::WindowHandleOf(a), hb = qvgtk::WindowHandleOf(b);
  const std::uint32_t hc = qvgtk::WindowHandleOf(child);
  EXPECT_NE(ha, 0u);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(qvgtk::WindowHandleOf(a), ha);  // kept
  EXPECT_EQ(qvgtk::WidgetOfWindowHandle(ha), a);
  EXPECT_EQ(qvgtk::WidgetOfWindowHandle(hc), child);
  EXPECT_EQ(qvgtk::OwnerWindowOfHandle(hc), GTK_WINDOW(b));  // a child's owner is its top-level
  EXPECT_EQ(qvgtk::WindowHandleOf(nullptr), 0u);
  EXPECT_EQ(qvgtk::WidgetOfWindowHandle(0), nullptr);
  // Numbering starts at 1 and counts up, so a number this large has not been handed out and the
  // table has no entry for it.
  EXPECT_EQ(qvgtk::WidgetOfWindowHandle(0x7FFFFFF0u), nullptr);
  gtk_widget_destroy(a);
  gtk_widget_destroy(b);
  EXPECT_EQ(qvgtk::WidgetOfWindowHandle(ha), nullptr);
  EXPECT_EQ(qvgtk::WidgetOfWindowHandle(hc), nullptr);
  EXPECT_EQ(qvgtk::OwnerWindowOfHandle(hb), nullptr);
}

// Words match by exact capitals: "OK" is a button while "ok" and "Yes" are none. Responses may be
// GTK's own negative ids or the mapping's positive numbers, so 5 is Ignore, and 8 lies outside the
// mapping.
TEST(DialogButtons, OneMappingForWordsAndResponses) {
  const struct {
    const char16_t* word;
    DialogButton button;
  } words[] = {{u"OK", qvgtk::kButtonOk},         {u"SAVE", qvgtk::kButtonOk},     {u"OPEN", qvgtk::kButtonOk},
               {u"CANCEL", qvgtk::kButtonCancel}, {u"ABORT", qvgtk::kButtonAbort}, {u"RETRY", qvgtk::kButtonRetry},
               {u"IGNORE", qvgtk::kButtonIgnore}, {u"YES", qvgtk::kButtonYes},     {u"NO", qvgtk::kButtonNo},
               {u"ok", qvgtk::kButtonNone},       {u"Yes", qvgtk::kButtonNone},    {u"", qvgtk::kButtonNone}};
  for (const auto& w : words) EXPECT_EQ(qvgtk::DialogButtonOfWord(w.word), w.button);
  EXPECT_EQ(qvgtk::DialogButtonOfResponse(GTK_RESPONSE_ACCEPT), qvgtk::kButtonOk);
  EXPECT_EQ(qvgtk::DialogButtonOfResponse(GTK_RESPONSE_NO), qvgtk::kButtonNo);
  EXPECT_EQ(qvgtk::DialogButtonOfResponse(5), qvgtk::kButtonIgnore);
  // A closed window has to map to no button, because AnswerOf in message_box.cpp falls back to the
  // box's stored Escape answer only on kButtonNone.
  EXPECT_EQ(qvgtk::DialogButtonOfResponse(GTK_RESPONSE_DELETE_EVENT), qvgtk::kButtonNone);
  EXPECT_EQ(qvgtk::DialogButtonOfResponse(8), qvgtk::kButtonNone);
}

// Runs `act` on the box titled `caption` once it shows, from the main loop
// the modal box runs: as a test presses a button while a call waits.
void WhenShown(const char* caption, std::function<void(GtkDialog*)> act) {
  // Lives on the heap because WhenShown returns before the timer first fires; the timer callback
  // deletes it after running the action.
  struct Pending {
    std::string caption;
    std::function<void(GtkDialog*)> act;
  };
  // Looks every 10 ms. It has to be registered before the modal call, since that call blocks the
  // test and only its inner main loop can still run the timer.
  g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        GtkDialog* d = qvgtk::FindDialogByTitle(p->caption);
        // A box can be found by its title before it is mapped, so the timer keeps polling until it
        // is really on screen and can take a press or a key.
        if (!d || !gtk_widget_get_mapped(GTK_WIDGET(d))) return G_SOURCE_CONTINUE;
        p->act(d);
        delete p;
        return G_SOURCE_REMOVE;
      },
      new Pending{caption, std::move(act)});
}

// The text deliberately holds a tag, a format directive and an entity: if any layer took it for
// markup or a printf format, it would come out changed.
qvgtk::MessageBoxSpec Box(const char16_t* caption, qvgtk::BoxButtons buttons) {
  qvgtk::MessageBoxSpec spec;
  spec.caption = caption;
  spec.text = u"Text <b>%s</b> &amp; more";
  spec.buttons = buttons;
  spec.icon = qvgtk::BoxIcon::kQuestion;
  return spec;
}

TEST(MessageBox, ButtonsAnswerByTheMapping) {
  using qvgtk::BoxButtons;
  const struct {
    BoxButtons buttons;
    DialogButton press;
    DialogButton answer;
  } cases[] = {
      {BoxButtons::kOk, qvgtk::kButtonOk, qvgtk::kButtonOk},
      {BoxButtons::kOkCancel, qvgtk::kButtonCancel, qvgtk::kButtonCancel},
      {BoxButtons::kYesNoCancel, qvgtk::kButtonYes, qvgtk::kButtonYes},
      {BoxButtons::kYesNoCancel, qvgtk::kButtonNo, qvgtk::kButtonNo},
      {BoxButtons::kAbortRetryIgnore, qvgtk::kButtonRetry, qvgtk::kButtonRetry},
  };
  // WhenShown goes first because RunMessageBox does not return until the box is answered. The
  // lambda may capture locals by reference, as they outlive that blocking call.
  for (const auto& c : cases) {
    bool pressed = false;
    WhenShown("Buttons", [&](GtkDialog* d) { pressed = qvgtk::PressDialogButton(d, c.press); });
    EXPECT_EQ(qvgtk::RunMessageBox(Box(u"Buttons", c.buttons)), c.answer);
    // Shows that the answer came from the button pressed here, not from some other end of the box.
    EXPECT_TRUE(pressed);
  }
}

// Closing names no button, so the expected value is the one EscapeAnswerOf chose for the button
// set. For kYesNo, which has no Cancel, that is kButtonNo.
TEST(MessageBox, CloseBoxAnswersAsThePlatformsBoxDid) {
  using qvgtk::BoxButtons;
  const struct {
    BoxButtons buttons;
    DialogButton answer;
  } cases[] = {{BoxButtons::kOk, qvgtk::kButtonOk},
               {BoxButtons::kOkCancel, qvgtk::kButtonCancel},
               {BoxButtons::kYesNo, qvgtk::kButtonNo},
               {BoxButtons::kYesNoCancel, qvgtk::kButtonCancel}};
  for (const auto& c : cases) {
    WhenShown("Closing", [](GtkDialog* d) { qvgtk::CloseDialog(d); });
    EXPECT_EQ(qvgtk::RunMessageBox(Box(u"Closing", c.buttons)), c.answer);
  }
}

TEST(MessageBox, EscapeTypedIntoTheBoxIsItsCloseBox) {
  // GtkDialog binds Escape to closing, so the key yields a delete-event response rather than a
  // button's id, and the stored answer for kYesNo applies. The key goes to whichever window has
  // the focus, hence FocusWindow first.
  WhenShown("Escape", [](GtkDialog* d) {
    ASSERT_TRUE(FocusWindow(GTK_WIDGET(d)));
    PressKey(GDK_KEY_Escape);
  });
  EXPECT_EQ(qvgtk::RunMessageBox(Box(u"Escape", qvgtk::BoxButtons::kYesNo)), qvgtk::kButtonNo);
}

TEST(MessageBox, AButtonTheBoxLacksIsNotPressed) {
  // Starts true so that the final check passes only if PressDialogButton itself returned false.
  bool pressed = true;
  WhenShown("Lacking", [&](GtkDialog* d) {
    pressed = qvgtk::PressDialogButton(d, qvgtk::kButtonYes);
    // The refused press leaves the box open; pressing OK, which it does have, ends the modal loop
    // so that RunMessageBox can return.
    qvgtk::PressDialogButton(d, qvgtk::kButtonOk);
  });
  EXPECT_EQ(qvgtk::RunMessageBox(Box(u"Lacking", qvgtk::BoxButtons::kOk)), qvgtk::kButtonOk);
  EXPECT_FALSE(pressed);
}

TEST(MessageBox, TextIsPlainAndTracedOnStandardError) {
  // Capturing has to begin before the box is built, because BuildMessageBox writes the trace
  // itself, without the box ever being shown.
  testing::internal::CaptureStderr();
  GtkWidget* box = qvgtk::BuildMessageBox(Box(u"Plain", qvgtk::BoxButtons::kOk));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Plain: Text <b>%s</b> &amp; more\n");
  gchar* shown = nullptr;
  // Reading a string property hands back a newly allocated copy, which is why it is released with
  // g_free below.
  g_object_get(box, "text", &shown, nullptr);
  EXPECT_STREQ(shown, "Text <b>%s</b> &amp; more");
  // Starts TRUE so that only a real read of the property can turn it to FALSE.
  gboolean markup = TRUE;
  g_object_get(box, "use-markup", &markup, nullptr);
  EXPECT_FALSE(markup);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Plain");
  g_free(shown);
  gtk_widget_destroy(box);
}

// The icon the box shows beside its text: the visible image's icon name.
std::string ShownIconOf(GtkWidget* widget) {
  // Searches depth first. A visible image without a named icon counts as an empty string, so the
  // search moves on to its siblings, and an empty result in the end means that no named icon is
  // showing.
  if (GTK_IS_IMAGE(widget) && gtk_widget_get_visible(widget)) {
    const gchar* name = nullptr;
    if (gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME)
      gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
    return name ? name : "";
  }
  std::string found;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c && found.empty(); c = c->next) found = ShownIconOf(GTK_WIDGET(c->data));
    // The list belongs to the caller but the widgets in it do not, so only the list is freed.
    g_list_free(children);
  }
  return found;
}

TEST(MessageBox, EachIconIsDrawnBesideTheText) {
  using qvgtk::BoxIcon;
  const struct {
    BoxIcon icon;
    const char* shown;
  } cases[] = {{BoxIcon::kWarning, "dialog-warning"},
               {BoxIcon::kInformation, "dialog-information"},
               {BoxIcon::kQuestion, "dialog-question"},
               {BoxIcon::kError, "dialog-error"},
               {BoxIcon::kNone, ""}};
  // The box is shown and settled before the search. For kNone, IconNameOf gives null and no
  // picture is set, so the expected name is empty.
  for (const auto& c : cases) {
    qvgtk::MessageBoxSpec spec = Box(u"Icon", qvgtk::BoxButtons::kOk);
    spec.icon = c.icon;
    GtkWidget* box = qvgtk::BuildMessageBox(spec);
    gtk_widget_show(box);
    Settle();
    EXPECT_EQ(ShownIconOf(box), c.shown);
    gtk_widget_destroy(box);
  }
}

TEST(MessageBox, AShownBoxHandsItsAnswerToTheCallbackOnce) {
  int calls = 0;
  DialogButton answer = qvgtk::kButtonNone;
  // Unlike RunMessageBox this returns at once, so the test has to drive the main loop itself
  // through the waiting helpers.
  GtkWidget* box = qvgtk::ShowMessageBox(Box(u"Later", qvgtk::BoxButtons::kOkCancel), [&](DialogButton b) {
    ++calls;
    answer = b;
  });
  GtkDialog* shown = WaitForDialog("Later");
  ASSERT_EQ(shown, GTK_DIALOG(box));
  // Showing the box alone must not run the callback.
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(qvgtk::PressDialogButton(shown, qvgtk::kButtonOk));
  EXPECT_TRUE(WaitUntil([&] { return calls > 0; }));
  // Handles whatever events the destruction of the box left queued, so that a second call of the
  // callback would show up in the count.
  PumpEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(answer, qvgtk::kButtonOk);
  EXPECT_EQ(qvgtk::FindDialogByTitle("Later"), nullptr);  // destroyed once answered
}

TEST(Harness, KeysTypedThroughXtestReachTheFocusedWidget) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  gtk_widget_show_all(window);
  // XTEST keys go through the X server to the focused window, so the window must have the focus
  // before any key is sent and the entry must be the focus widget within it.
  ASSERT_TRUE(FocusWindow(window));
  gtk_widget_grab_focus(entry);
  PressKey(GDK_KEY_a);
  // The Shift modifier is what turns the b into the capital in "aB7".
  PressKey(GDK_KEY_b, GDK_SHIFT_MASK);
  PressKey(GDK_KEY_7);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "aB7");
  gtk_widget_destroy(window);
}

class ColourControlTest : public ::testing::Test {
 protected:
  // The component is loaded before the instance is asked for by its class name. A failed assertion
  // here makes gtest skip the test body, so the tests may use control_ without checking it.
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_TEST_CONTROL));
    ASSERT_EQ(qvcom::CreateInstance(u"qvTest.ColourControl", qvcom::IDispatch::iid, control_.PutVoid()), qvcom::S_OK);
  }
  qvcom::ComPtr<qvcom::IDispatch> control_;
};

TEST_F(ColourControlTest, PlainWindowHostsTheControlAtItsRectangle) {
  ASSERT_EQ(qvcom::PutProperty(control_.Get(), u"Colour", qvcom::Variant(std::int32_t{0x10C050})), qvcom::S_OK);
  auto windowed = control_.As<qvcom::IWindowedControl>();
  ASSERT_TRUE(windowed);
  // The rectangle is x, y, width, height: it covers columns 40 to 139 (40 + 100 - 1) and rows 30
  // to 89 (30 + 60 - 1). The probes below take two opposite corners inside it and the pixels just
  // beyond its edges.
  ControlWindow host(windowed.Get(), {40, 30, 100, 60});
  ASSERT_TRUE(host.Active());
  // The same colour as 0x10C050 above, with red in the high byte: 0x10, 0xC0, 0x50.
  const Rgb green{0x10, 0xC0, 0x50};
  const auto colourAt = [&](int x, int y) { return ReadPixel(host.Window(), x, y); };
  EXPECT_EQ(colourAt(40, 30), green);
  EXPECT_EQ(colourAt(139, 89), green);
  EXPECT_NE(colourAt(39, 30), green);
  EXPECT_NE(colourAt(140, 89), green);
  EXPECT_NE(colourAt(139, 90), green);
  // Now columns 10 to 39 and rows 10 to 29 are covered, so (40, 30), the first corner before the
  // move, must have lost the colour.
  host.Move({10, 10, 30, 20});
  EXPECT_EQ(colourAt(10, 10), green);
  EXPECT_EQ(colourAt(39, 29), green);
  EXPECT_NE(colourAt(40, 30), green);
  // A second activation while active is refused.
  void* second = nullptr;
  EXPECT_EQ(windowed->ActivateWidget(&second), qvcom::E_UNEXPECTED);
}

// Records the events a source fires.
class Recorder final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  // No names are offered, so a source can reach this sink only by event number.
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    // One line per event: the number, then each argument as text after a space, in the order of
    // the span. Event 2 with 7 and 9 becomes "2 7 9".
    std::string line = std::to_string(id);
    for (auto& a : args) line += " " + a.ToBstr().ToUtf8();
    seen.push_back(line);
    return qvcom::S_OK;
  }
  std::vector<std::string> seen;
};
TEST_F(ColourControlTest, ItsEventsReachAConnectedSink) {
  auto recorder = qvcom::MakeObject<Recorder>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(qvcom::ConnectSink(control_.Get(), qvtest::kColourControlEvents, recorder.Get(), &cookie), qvcom::S_OK);
  // Fired before the control has a window, so this event must reach the sink without one; the
  // mouse event below does need the window.
  ASSERT_EQ(qvcom::CallMethod(control_.Get(), u"Fire", {qvcom::Variant(u"hello")}), qvcom::S_OK);
  ControlWindow host(control_.As<qvcom::IWindowedControl>().Get(), {0, 0, 50, 50});
  ASSERT_TRUE(host.Focus());
  GdkWindow* w = gtk_widget_get_window(host.Widget());
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  // Freeing the event also drops a reference to its window, so the event is given one of its own;
  // without it the widget's window would lose a reference it still needs.
  press->button.window = GDK_WINDOW(g_object_ref(w));
  press->button.x = 7;
  press->button.y = 9;
  press->button.button = 1;
  press->button.device = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  // Hands the event straight to GTK's dispatch, so neither the X server nor the real pointer
  // position plays a part.
  gtk_main_do_event(press);
  gdk_event_free(press);
  // Compares the whole list, so order counts and an extra event would fail the test as well.
  EXPECT_EQ(recorder->seen, (std::vector<std::string>{"1 hello", "2 7 9"}));
  EXPECT_EQ(qvcom::DisconnectSink(control_.Get(), qvtest::kColourControlEvents, cookie), qvcom::S_OK);
}

}  // namespace
