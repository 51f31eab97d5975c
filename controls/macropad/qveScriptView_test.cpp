// The script editor as a user meets it: created by ProgID, hosted in a
// plain window, driven by keys typed through XTEST and by button events,
// its modal dialog and menu driven from a timer while they run.
#include <gtest/gtest.h>
#include <gtksourceview/gtksource.h>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <deque>
#include <functional>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/gtk/dialog_buttons.h"
#include "compat/object/connection.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"

namespace {

using qvcom::Variant;
namespace gui = qvtest::gui;
using gui::FindDescendant;

// The event interface under which the fixture connects its sink to the control.
constexpr qvcom::IID kEvents = qvcom::MakeGuid("{822A601D-3F05-4A4D-BB50-BB19D6C26CE4}");

// Steps run one per tick of a timer, also while a modal dialog or menu
// runs; a step that returns false is tried again at the next tick.
class Steps {
 public:
  // The timer starts at once, so an object of this class has to exist before the call that opens a
  // dialog or menu: that call may not return until a step has closed it.
  explicit Steps(std::deque<std::function<bool()>> steps) : steps_(std::move(steps)) {
    source_ = g_timeout_add(30, &Tick, this);
  }
  ~Steps() {
    // Steps left over, as when a test fails early, must not run on a dead object or on the test's
    // dead locals.
    if (source_) g_source_remove(source_);
  }
  bool Done() const { return steps_.empty(); }

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<Steps*>(data);
    // At most one step a tick, so the main loop can draw and handle what a step caused before the
    // next one looks at it.
    if (!self->steps_.empty() && self->steps_.front()()) self->steps_.pop_front();
    if (!self->steps_.empty()) return G_SOURCE_CONTINUE;
    // The source ends with this return; clearing the id keeps the destructor from removing it a
    // second time.
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }
  std::deque<std::function<bool()>> steps_;
  guint source_ = 0;
};

// Reads the script inside each OnChange, as a page's handler would.
class ChangeSink final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  explicit ChangeSink(qvcom::IDispatch* control) : control_(control) {}
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  // Answers each event the control fires. Reading the property from in here re-enters the control
  // in the middle of its own event, and the loop below then lets further input arrive before the
  // event returns.
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<Variant>, Variant*, qvcom::ExcepInfo*) override {
    if (id == 1) {
      Variant script;
      qvcom::GetProperty(control_, u"script", &script);
      seenOnChange.push_back(script.ToBstr().Str());
    }
    // A page's handler: the call waits in a loop of its own meanwhile.
    const auto until = g_get_monotonic_time() + waitMs * 1000;
    while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
    return qvcom::S_OK;
  }
  std::vector<std::u16string> seenOnChange;
  // Milliseconds that each event waits, whatever its id. At 0 the handler returns without waiting;
  // 40 makes it run the main loop for 40,000 microseconds.
  int waitMs = 0;

 private:
  // A plain pointer that takes no reference. The fixture holds the control, and declares it before
  // the sink so that it is released after it.
  qvcom::IDispatch* control_;
};

// A shown top-level window holding a widget of the type (the name list, a menu).
GtkWidget* ShownWindowWith(GType type) {
  // The list is the caller's to free, the windows in it are not.
  GList* tops = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* t = tops; t && !found; t = t->next)
    if (gtk_widget_get_visible(GTK_WIDGET(t->data))) found = FindDescendant(GTK_WIDGET(t->data), type);
  g_list_free(tops);
  return found;
}

// What the user sees of the name list: its rows from top to bottom and the highlighted one, or -1
// when no row is.
struct NameListState {
  std::vector<std::string> names;
  int cursor = -1;
};
// Looks for any visible window with a tree view, which is how the list is told from the editor's
// own window. No value means that no list is shown.
std::optional<NameListState> ShownNameList() {
  GtkWidget* list = ShownWindowWith(GTK_TYPE_TREE_VIEW);
  if (!list) return std::nullopt;
  NameListState state;
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
  GtkTreeIter row;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &row); ok; ok = gtk_tree_model_iter_next(model, &row)) {
    gchar* text = nullptr;
    // The model hands out a copy of the string, freed once it is stored.
    gtk_tree_model_get(model, &row, 0, &text, -1);
    state.names.emplace_back(text);
    g_free(text);
  }
  GtkTreePath* path = nullptr;
  // The path is allocated for the caller and stays null without a cursor; freeing null is allowed.
  gtk_tree_view_get_cursor(GTK_TREE_VIEW(list), &path, nullptr);
  if (path) state.cursor = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return state;
}

class ScriptViewTest : public ::testing::Test {
 protected:
  // The sink is connected before the window activates the control, so it is there for the first
  // event. The focus comes last because XTEST keys go to whichever window has it.
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_MACROPAD));
    ASSERT_EQ(qvcom::CreateInstance(u"QveMacroPad.qveScriptControl", qvcom::IDispatch::iid, control_.PutVoid()),
              qvcom::S_OK);
    sink_ = qvcom::MakeObject<ChangeSink>(control_.Get());
    std::uint32_t cookie = 0;
    ASSERT_EQ(qvcom::ConnectSink(control_.Get(), kEvents, static_cast<qvcom::IDispatch*>(sink_.Get()), &cookie),
              qvcom::S_OK);
    auto windowed = qvcom::QueryAs<qvcom::IWindowedControl>(control_.Get());
    window_ = std::make_unique<gui::ControlWindow>(windowed.Get(), qvcom::ControlRect{10, 10, 440, 300});
    ASSERT_TRUE(window_->Active());
    view_ = FindDescendant(window_->Widget(), GTK_SOURCE_TYPE_VIEW);
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(window_->Focus());
    gui::Settle();
  }
  void TearDown() override {
    // The window goes while the control is still held, and settling lets the loop finish the
    // teardown before the next test starts.
    window_.reset();
    gui::Settle();
  }

  std::u16string Script() {
    Variant value;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in a
    // function that has a result.
    EXPECT_EQ(qvcom::GetProperty(control_.Get(), u"script", &value), qvcom::S_OK);
    return value.ToBstr().Str();
  }
  std::int32_t Property(const char16_t* name) {
    Variant value;
    EXPECT_EQ(qvcom::GetProperty(control_.Get(), name, &value), qvcom::S_OK);
    return value.ToInt32();
  }
  void SetScript(std::u16string_view text) {
    // A failed ASSERT leaves only this helper; the test goes on and is marked as failed.
    ASSERT_EQ(qvcom::PutProperty(control_.Get(), u"script", Variant(text)), qvcom::S_OK);
  }
  void Call(const char16_t* method, std::vector<Variant> args = {}) {
    ASSERT_EQ(qvcom::CallMethod(control_.Get(), method, std::move(args)), qvcom::S_OK) << qvtext::Utf16ToUtf8(method);
  }
  // Types ASCII text through XTEST, as on a US keyboard.
  void Type(std::string_view text) {
    for (char c : text) {
      // The two strings run in parallel, so a shifted character's index gives the key that types
      // it. '(' is at 9, where the other string has '9', and the double quote at 17, where it has
      // the apostrophe. Both are pressed with Shift.
      const auto shifted = std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(c);
      static constexpr std::string_view kUnshifted = "`1234567890-=[]\\;',./";
      if (shifted != std::string_view::npos) gui::PressKey(gdk_unicode_to_keyval(kUnshifted[shifted]), GDK_SHIFT_MASK);
      else if (c >= 'A' && c <= 'Z')
        gui::PressKey(gdk_unicode_to_keyval(c - 'A' + 'a'), GDK_SHIFT_MASK);
      else
        gui::PressKey(gdk_unicode_to_keyval(static_cast<unsigned char>(c)));
    }
    gui::Settle();
  }
  std::string U8Script() { return qvtext::Utf16ToUtf8(Script()); }
  // A button event on the text, as the pointer gives it.
  void Button(GdkEventType type, guint button, int x, int y) {
    GdkWindow* text = gtk_text_view_get_window(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_TEXT);
    GdkEvent* event = gdk_event_new(type);
    // Freeing the event drops a reference on its window, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(text));
    event->button.button = button;
    event->button.x = x;
    event->button.y = y;
    event->button.time = GDK_CURRENT_TIME;
    // GTK's button handling asks the event for its device, which a hand-made event lacks.
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // Dispatches the event at once, without a trip through the queue. A handler that runs a menu
    // therefore keeps this call from returning until the menu closes.
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  qvcom::ComPtr<qvcom::IDispatch> control_;
  qvcom::ComPtr<ChangeSink> sink_;
  std::unique_ptr<gui::ControlWindow> window_;
  GtkWidget* view_ = nullptr;
};

TEST_F(ScriptViewTest, TypedKeysChangeTheScriptAndTheCaretRecord) {
  Type("ab");
  gui::PressKey(GDK_KEY_Return);
  Type("cd");
  gui::PressKey(GDK_KEY_Left);
  // The buffer holds a lone LF for the Return, while the script property gives CR LF.
  EXPECT_EQ(U8Script(), "ab\r\ncd");
  // Both count from 0: the caret is on the second line, between c and d after the Left key.
  EXPECT_EQ(Property(u"line"), 1);
  EXPECT_EQ(Property(u"pos"), 1);
  // A page reading the script in OnChange sees the character just typed.
  ASSERT_FALSE(sink_->seenOnChange.empty());
  EXPECT_EQ(qvtext::Utf16ToUtf8(sink_->seenOnChange.back()), "ab\r\ncd");
}

TEST_F(ScriptViewTest, KeysTypedWhileAnEventWaitsKeepTheirOrder) {
  // Long enough for the keys still on their way to arrive while the first one is being handled.
  sink_->waitMs = 40;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  // All twelve presses and releases are queued on the server before the main loop runs again.
  // Pressing the keys one by one and settling after each would never make one wait.
  for (KeySym key : {XK_a, XK_b, XK_c, XK_d, XK_e, XK_f}) {
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
  XFlush(display);
  // Waits for the number of characters alone, so that a wrong order shows up in the comparison
  // below instead of as a timeout.
  ASSERT_TRUE(gui::WaitUntil([&] { return Script().size() == 6; }, 10000)) << qvtext::Utf16ToUtf8(Script());
  EXPECT_EQ(U8Script(), "abcdef");
}

TEST_F(ScriptViewTest, ScriptRoundTripsWithOnePositionPerBreak) {
  // One break of each kind, LF, CR LF and lone CR; all of them come back as CR LF.
  SetScript(u"a\nb\r\nc\rd");
  EXPECT_EQ(U8Script(), "a\r\nb\r\nc\r\nd");
  // A character above U+FFFF counts two positions.
  SetScript(u"x\U0001F600yz");
  // The arguments are a start and a length. x is at 0, the emoji takes 1 and 2, so 3 is y, and the
  // caret ends at 4 behind it.
  Call(u"SelectString", {Variant(3), Variant(1)});
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
  GtkTextIter start, end;
  gtk_text_buffer_get_selection_bounds(buffer, &start, &end);
  // Read from the buffer itself, to check what is really selected on the screen and not what the
  // control believes.
  gchar* selected = gtk_text_iter_get_slice(&start, &end);
  EXPECT_STREQ(selected, "y");
  g_free(selected);
  EXPECT_EQ(Property(u"pos"), 4);
}

TEST_F(ScriptViewTest, PastedTextIsInTheScriptRightAfterThePaste) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "p\r\nq", -1);
  SetScript(u"ab");
  // An empty selection at 1 puts the caret between a and b, so the pasted text has to land there.
  Call(u"SelectString", {Variant(1), Variant(0)});
  Call(u"PasteFromClipboard");
  // Read with no settling in between: a paste that finished later from the main loop would still
  // show "ab" here.
  EXPECT_EQ(U8Script(), "ap\r\nqb");
  Call(u"SelectString", {Variant(4), Variant(0)});  // a, p, break, q
  EXPECT_EQ(Property(u"line"), 1);
  EXPECT_EQ(Property(u"pos"), 1);
}

TEST_F(ScriptViewTest, CompletionListFollowsTheControl) {
  // Two entries of different kinds; the typed call below has to offer both in one list.
  Call(u"AddListItem", {Variant(u"PARAM"), Variant(u"XA")});
  Call(u"AddListItem", {Variant(u"PARAM:WRITE"), Variant(u"XW")});
  Type("GetParam(\"");
  auto shown = ShownNameList();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->names, (std::vector<std::string>{"XA", "XW"}));
  EXPECT_EQ(shown->cursor, 0);
  // With the list open, Return takes the highlighted name, closes the list and adds no line break
  // to the script.
  gui::PressKey(GDK_KEY_Return);
  EXPECT_EQ(U8Script(), "GetParam(\"%p(XA)%\"");
  EXPECT_FALSE(ShownNameList());

  // Two letters of the name are typed before choosing. The result below holds XW once, so the
  // choice replaces the typed prefix instead of following it.
  Type("+GetParam(\"XW");
  shown = ShownNameList();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->cursor, 1);  // the shown cursor follows the typed prefix
  gui::PressKey(GDK_KEY_Return);
  EXPECT_EQ(U8Script(), "GetParam(\"%p(XA)%\"+GetParam(\"%p(XW)%\"");

  Type("+GetParam(\"");
  // Moves the highlight in the list, not the caret in the text.
  gui::PressKey(GDK_KEY_Down);
  EXPECT_EQ(ShownNameList()->cursor, 1);
  gui::PressKey(GDK_KEY_Tab);  // goes into the text, the list stays
  EXPECT_EQ(U8Script(), "GetParam(\"%p(XA)%\"+GetParam(\"%p(XW)%\"+GetParam(\"\t");
  gui::PressKey(GDK_KEY_Escape);
  EXPECT_FALSE(ShownNameList());
}

TEST_F(ScriptViewTest, RightClickMenuListsItsItemsAndInsertsATemplate) {
  std::vector<std::string> labels;
  // Runs while the menu is open, and has to be set up before the click below, which may return
  // only once the menu is closed.
  Steps steps({[&] {
    GtkWidget* menu = ShownWindowWith(GTK_TYPE_MENU);
    // Not open yet: try again at the next tick.
    if (!menu) return false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* i = items; i; i = i->next) {
      const std::u16string* text = qvctl::MenuItemText(GTK_WIDGET(i->data));
      // Separators, and items without a text, are recorded as "-", so the comparison also covers
      // the grouping.
      labels.push_back(GTK_IS_SEPARATOR_MENU_ITEM(i->data) || !text ? "-" : qvtext::Utf16ToUtf8(*text));
    }
    g_list_free(items);
    std::int32_t id = 0;
    qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu), u"GetParam", &id);
    // Closes the menu and with it the loop it runs in; otherwise the button release would not come
    // back.
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    return true;
  }});
  // The press alone opens nothing; the control acts on the release. Both are sent, as with a real
  // click.
  Button(GDK_BUTTON_PRESS, 3, 5, 5);
  Button(GDK_BUTTON_RELEASE, 3, 5, 5);
  gui::Settle();
  EXPECT_TRUE(steps.Done());
  EXPECT_EQ(labels, (std::vector<std::string>{"GetParam", "SetParam", "PromptParam", "GetParamPrevValue", "-",
                                              "StandardResponse", "AdvancedResponse", "-", "UserError", "UserWarning",
                                              "-", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", "Delete\tDel", "-",
                                              "Select All\tCtrl+A", "-", "Find\tCtrl+F"}));
  // The template consists of "GetParam(", a quote and a parenthesis, so the indices are 8, 9 and
  // 10 for the last three characters.
  EXPECT_EQ(U8Script(), "GetParam(\")");
  EXPECT_EQ(Property(u"pos"), 10);  // between the quote and the parenthesis
}

// Drives the find dialog: its field, its check boxes and its buttons.
namespace find {

// A dialog that exists but is hidden counts as not shown, so steps keep waiting for it and a
// closed one gives null.
GtkDialog* Shown() {
  GtkDialog* dialog = qvgtk::FindDialogByTitle("Find");
  return dialog && gtk_widget_get_visible(GTK_WIDGET(dialog)) ? dialog : nullptr;
}
GtkEntry* Field(GtkDialog* dialog) {
  GtkWidget* combo = FindDescendant(GTK_WIDGET(dialog), GTK_TYPE_COMBO_BOX_TEXT);
  // The field is a combo box with an entry inside, and the entry is the one child of that
  // container.
  return GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)));
}
// Walks the whole widget tree below `widget` and switches on each check box with this label. It
// sets the state rather than toggling it, so a box already on stays on.
void CheckBox(GtkWidget* widget, const char* label) {
  if (GTK_IS_CHECK_BUTTON(widget) && std::string_view(gtk_button_get_label(GTK_BUTTON(widget))) == label)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), TRUE);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) CheckBox(GTK_WIDGET(c->data), label);
  g_list_free(children);
}
void FindNext(GtkDialog* dialog) { gtk_dialog_response(dialog, 206); }
void Close(GtkDialog* dialog) { gtk_dialog_response(dialog, 207); }

}  // namespace find

class FindDialogTest : public ScriptViewTest {
 protected:
  // The offset where the selection starts, as the view shows it.
  std::int32_t SelectionStart() {
    // Offsets count characters, with a break as one. They agree with the control's positions as
    // long as the text has nothing above U+FFFF, as here.
    GtkTextIter start, end;
    gtk_text_buffer_get_selection_bounds(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)), &start, &end);
    return gtk_text_iter_get_offset(&start);
  }
  // A step that records the selection's start and presses "Find next".
  std::function<bool()> RecordAndFindNext() {
    // What gets recorded is the match found by the step before, because the search started here
    // shows its result only at the next step.
    return [this] {
      selected.push_back(SelectionStart());
      find::FindNext(find::Shown());
      return true;
    };
  }
  // Where a line's first character shows, from the view's left edge.
  int ColumnZeroOnScreen(int line) {
    // Measured in the widget's window, so the inset left of the text is part of the result and any
    // leftover sideways scrolling shows up as a difference.
    GtkTextIter start;
    gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)), &start, line);
    GdkRectangle cell;
    gtk_text_view_get_iter_location(GTK_TEXT_VIEW(view_), &start, &cell);
    int x = 0, y = 0;
    gtk_text_view_buffer_to_window_coords(GTK_TEXT_VIEW(view_), GTK_TEXT_WINDOW_WIDGET, cell.x, cell.y, &x, &y);
    return x;
  }
  std::vector<std::int32_t> selected;
};

TEST_F(FindDialogTest, FindsWrapsAndTellsTheStartIsReached) {
  SetScript(u"abc x abc y abc");
  // Selects the middle "abc", at 6 to 9. It is expected to fill the search field and to mark the
  // starting point of the search.
  Call(u"SelectString", {Variant(6), Variant(3)});
  std::string field, notice, caption;
  Steps steps({
      [&] {
        GtkDialog* d = find::Shown();
        // The dialog may need a few ticks to appear; false means try again.
        if (!d) return false;
        field = gtk_entry_get_text(find::Field(d));
        find::FindNext(d);
        return true;
      },
      RecordAndFindNext(),
      RecordAndFindNext(),
      RecordAndFindNext(),
      [&] {
        // Appears once the search has come full circle: after 12, 0 and 6 the next match would lie
        // beyond the starting point.
        GtkDialog* box = qvgtk::FindDialogByTitle("Quorvel");
        if (!box) return false;
        gchar* text = nullptr;
        // The property hands out a copy, to be freed here.
        g_object_get(box, "text", &text, nullptr);
        notice = text ? text : "";
        g_free(text);
        caption = gtk_window_get_title(GTK_WINDOW(box));
        qvgtk::PressDialogButton(box, qvgtk::kButtonOk);
        return true;
      },
      [&] { return find::Close(find::Shown()), true; },
  });
  // Opened through the keyboard, so the way from the key to the control is tested as well.
  gui::PressKey(GDK_KEY_f, GDK_CONTROL_MASK);
  gui::WaitUntil([&] { return steps.Done(); });
  EXPECT_TRUE(steps.Done());
  EXPECT_EQ(field, "abc");
  // Down from the selection, then from the start up to the selection's end.
  EXPECT_EQ(selected, (std::vector<std::int32_t>{12, 0, 6}));
  EXPECT_EQ(caption, "Quorvel");
  EXPECT_EQ(notice, "Find reached the starting point of the search");
  EXPECT_EQ(find::Shown(), nullptr);
}

TEST_F(FindDialogTest, MatchCaseAndWholeWordPassOverOtherWords) {
  // "ABC" at 0 differs in case, "abcd" at 4 only starts with the word, and "abc" at 9 fits both
  // options.
  SetScript(u"ABC abcd abc");
  Call(u"SelectString", {Variant(0), Variant(0)});
  Steps steps({
      [&] {
        GtkDialog* d = find::Shown();
        if (!d) return false;
        gtk_entry_set_text(find::Field(d), "abc");
        find::CheckBox(GTK_WIDGET(d), "Match case");
        find::FindNext(d);
        return true;
      },
      [&] {
        // With the case alone to go by, "abcd" still matches, hence 4. The whole-word option
        // switched on next has to pass over its kind and reach 9.
        selected.push_back(SelectionStart());
        find::CheckBox(GTK_WIDGET(find::Shown()), "Match whole word only");
        find::FindNext(find::Shown());
        return true;
      },
      [&] {
        selected.push_back(SelectionStart());
        find::Close(find::Shown());
        return true;
      },
  });
  Call(u"FindString");
  gui::WaitUntil([&] { return steps.Done(); });
  EXPECT_EQ(selected, (std::vector<std::int32_t>{4, 9}));
}

// Find on a script wider and longer than the view: each match scrolled into
// view whole, the line's start shown with a match at it, and no sideways
// offset left once the caret is back at a line's start.
TEST_F(FindDialogTest, FindScrollsTheWholeMatchIntoView) {
  std::u16string script;
  for (int line = 0; line < 200; ++line) {
    script += u"var v" + qvtext::Utf8ToUtf16(std::to_string(line)) + u" = ";
    for (int term = 0; term < 12; ++term) script += u"someLongName + ";
    if (line == 150) script += u"FarRight + ";
    script += u"1;\r\n";
  }
  SetScript(script);
  Call(u"SelectString", {Variant(0), Variant(0)});
  gui::Settle();
  // Taken before anything scrolls, as the measure for the last check of this test.
  const int startColumnZero = ColumnZeroOnScreen(0);
  GtkTextView* text = GTK_TEXT_VIEW(view_);
  GtkAdjustment* sideways = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view_));
  // Whether the selection's characters lie wholly inside the visible text.
  const auto selectionShown = [&] {
    GtkTextIter start, end;
    gtk_text_buffer_get_selection_bounds(gtk_text_view_get_buffer(text), &start, &end);
    GdkRectangle visible, first, last;
    gtk_text_view_get_visible_rect(text, &visible);
    gtk_text_view_get_iter_location(text, &start, &first);
    gtk_text_view_get_iter_location(text, &end, &last);
    // `last` is the cell behind the selection. Its left edge being inside means that the
    // selection's last character shows whole.
    return first.x >= visible.x && last.x < visible.x + visible.width && first.y >= visible.y &&
           last.y + last.height <= visible.y + visible.height;
  };
  struct Case {
    const char* what;
    int line;
    bool atLineStart;
  };
  for (const Case& c : {Case{"FarRight", 150, false}, Case{"var v170 ", 170, true}, Case{"var v30 ", 30, true}}) {
    SCOPED_TRACE(c.what);
    Steps steps({
        [&] {
          GtkDialog* d = find::Shown();
          if (!d) return false;
          gtk_entry_set_text(find::Field(d), c.what);
          find::FindNext(d);
          return true;
        },
        [&] { return find::Close(find::Shown()), true; },
    });
    Call(u"FindString");
    ASSERT_TRUE(gui::WaitUntil([&] { return steps.Done(); }));
    EXPECT_EQ(Property(u"line"), c.line);
    // Scrolling down or up is not immediate, since GTK first works out the line heights in idle
    // time; the check is therefore repeated for a while.
    EXPECT_TRUE(gui::WaitUntil(selectionShown, 3000));
    // Exactly 0, not merely close to it: an offset as small as the inset would leave the text
    // shifted.
    if (c.atLineStart) EXPECT_EQ(gtk_adjustment_get_value(sideways), 0);
    else
      EXPECT_GT(gtk_adjustment_get_value(sideways), 0);
  }
  // Right of the view again, then Home: column 0 shows where it showed at first.
  Steps again({
      [&] {
        GtkDialog* d = find::Shown();
        if (!d) return false;
        gtk_entry_set_text(find::Field(d), "FarRight");
        find::FindNext(d);
        return true;
      },
      [&] { return find::Close(find::Shown()), true; },
  });
  Call(u"FindString");
  ASSERT_TRUE(gui::WaitUntil([&] { return again.Done() && selectionShown(); }));
  // Makes sure that there is a sideways offset to undo; without one the Home key below would prove
  // nothing.
  ASSERT_GT(gtk_adjustment_get_value(sideways), 0);
  gui::PressKey(GDK_KEY_Home);
  EXPECT_TRUE(gui::WaitUntil([&] { return gtk_adjustment_get_value(sideways) == 0; }, 3000));
  EXPECT_EQ(ColumnZeroOnScreen(150), startColumnZero);
}

TEST_F(ScriptViewTest, TheScriptShowsInOnePlainMonospacedFormat) {
  SetScript(u"function a() { return 1; }");
  GtkSourceBuffer* buffer = GTK_SOURCE_BUFFER(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_)));
  // Without a language the source view has no grammar to colour the text by.
  EXPECT_EQ(gtk_source_buffer_get_language(buffer), nullptr);
  GtkTextIter keyword;
  gtk_text_buffer_get_start_iter(GTK_TEXT_BUFFER(buffer), &keyword);
  GSList* tags = gtk_text_iter_get_tags(&keyword);
  EXPECT_EQ(tags, nullptr);  // the keyword in the text's own colour
  // Only the list is freed; the tags in it would belong to the buffer.
  g_slist_free(tags);
  PangoFontDescription* font = nullptr;
  // Asks for the font that results from all style rules together. The description is allocated for
  // the caller and freed at the end.
  gtk_style_context_get(gtk_widget_get_style_context(view_), GTK_STATE_FLAG_NORMAL, "font", &font, nullptr);
  ASSERT_NE(font, nullptr);
  // The family is a list in order of preference, so the wanted name has to come at index 0; the
  // fallbacks after it may be there.
  EXPECT_EQ(std::string(pango_font_description_get_family(font)).find("Courier New"), 0u);
  EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_NORMAL);
  EXPECT_EQ(pango_font_description_get_style(font), PANGO_STYLE_NORMAL);
  // Pango counts sizes in units of 1/1024 point, so 10 points are 10240.
  EXPECT_EQ(pango_font_description_get_size(font), 10 * PANGO_SCALE);
  pango_font_description_free(font);
}

}  // namespace
