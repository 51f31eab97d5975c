// The edit box under the harness, in a plain window as a page hosts it:
// keys typed into the real field, refused ones inserting nothing, a paste
// cleaned, the text selected when the focus comes from outside and
// normalised when it leaves.
#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"

namespace {

using namespace qvtest::gui;
using qvcom::Bstr;
using Events = IuicEditBoxEvents;

// SetUp creates the control without showing it, so a test can set a value or disable the box
// before the widget appears.
class EditBoxGuiTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    box_ = Create<IuicEditBox>(u"qvlPopups.uicEditBox");
    events_ = Listen(box_.Get(), Events::iid);
  }
  GtkEntry* Show(std::int32_t type) {
    box_->put_ValueType(type);
    return GTK_ENTRY(ShowControl(box_.Get(), {20, 20, 200, 28}));
  }
  // Returns a copy, because GTK's pointer refers to the entry's own buffer and does not survive
  // further edits.
  static std::string Text(GtkEntry* entry) { return gtk_entry_get_text(entry); }
  std::vector<qvcom::DISPID> Fired() const {
    std::vector<qvcom::DISPID> ids;
    for (const auto& e : events_->events) ids.push_back(e.id);
    return ids;
  }
  // The modifiers go with every key of the list, and the events are settled once, after the last
  // key.
  void TypeKeys(std::initializer_list<unsigned> keys, unsigned modifiers = 0) {
    for (unsigned key : keys) PressKey(key, modifiers);
    Settle();
  }

  qvcom::ComPtr<IuicEditBox> box_;
  qvcom::ComPtr<EventLog> events_;
};

// Type 1 keeps digits only, so "1.5a," leaves "15"; type 3 drops the minus of "-7"; type 2 takes a
// leading minus and one point, so the second point of "-1.5." is lost; type 0 takes everything
// typed here.
TEST_F(EditBoxGuiTest, RefusedKeysInsertNothing) {
  const struct {
    std::int32_t type;
    std::initializer_list<unsigned> keys;
    const char* shown;
  } cases[] = {
      {1, {GDK_KEY_1, GDK_KEY_period, GDK_KEY_5, GDK_KEY_a, GDK_KEY_comma}, "15"},
      {3, {GDK_KEY_minus, GDK_KEY_7}, "7"},
      {2, {GDK_KEY_minus, GDK_KEY_1, GDK_KEY_period, GDK_KEY_5, GDK_KEY_period}, "-1.5"},
      {0, {GDK_KEY_a, GDK_KEY_comma, GDK_KEY_1}, "a,1"},
  };
  for (const auto& c : cases) {
    // A fresh box for each case, so no text carries over. `events_` still listens to the box from
    // SetUp, so events cannot be checked in this loop.
    box_ = Create<IuicEditBox>(u"qvlPopups.uicEditBox");
    GtkEntry* entry = Show(c.type);
    TypeKeys(c.keys);
    EXPECT_EQ(Text(entry), c.shown) << c.type;
    Bstr value;
    box_->GetValue(&value);
    EXPECT_EQ(value.ToUtf8(), c.shown);
  }
}

TEST_F(EditBoxGuiTest, CtrlWithALetterIsSwallowedForNumbersOnly) {
  GtkEntry* entry = Show(2);
  box_->SetValue(Bstr(u"12"));
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "99", -1);
  TypeKeys({GDK_KEY_v}, GDK_CONTROL_MASK);
  EXPECT_EQ(Text(entry), "12");
  box_->put_ValueType(0);
  TypeKeys({GDK_KEY_v}, GDK_CONTROL_MASK);
  // GTK delivers clipboard text asynchronously, hence the wait. Only a change is asked for, since
  // the result depends on the cursor and selection at the paste.
  EXPECT_TRUE(WaitUntil([&] { return Text(entry) != "12"; }));
}

TEST_F(EditBoxGuiTest, APasteIsCleanedAndRaisesOneChange) {
  GtkEntry* entry = Show(2);
  // Showing the box gives it the focus, which raises an event of its own; clearing the log leaves
  // just what the paste raises.
  events_->events.clear();
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "1,5", -1);
  g_signal_emit_by_name(entry, "paste-clipboard");  // as the field's context menu does
  EXPECT_TRUE(WaitUntil([&] { return !Text(entry).empty(); }));
  Settle();
  EXPECT_EQ(Text(entry), "1.5");
  EXPECT_EQ(Fired(), (std::vector<qvcom::DISPID>{Events::kOnChange}));
}

TEST_F(EditBoxGuiTest, TheFocusFromOutsideSelectsTheTextAndLeavingNormalisesIt) {
  // Set before the box is shown, so the text is already there to be selected when the focus
  // arrives: one character, hence bounds 0 and 1.
  box_->SetValue(Bstr(u"5"));
  GtkEntry* entry = Show(4);
  int start = -1, end = -1;
  gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(Fired(), (std::vector<qvcom::DISPID>{Events::kOnSetFocus}));

  // End drops the selection first; otherwise the point would replace the 5. The field then reads
  // "5.", which becomes "5.0" on leaving, with a lost-focus event and no change event.
  TypeKeys({GDK_KEY_End, GDK_KEY_period});
  events_->events.clear();
  gtk_window_set_focus(GTK_WINDOW(ControlWindowOfTest()), nullptr);
  Settle();
  EXPECT_EQ(Text(entry), "5.0");
  EXPECT_EQ(Fired(), (std::vector<qvcom::DISPID>{Events::kOnLostFocus}));
}

TEST_F(EditBoxGuiTest, ADisabledFieldTakesNoKeys) {
  // Disabled before the widget is shown and enabled afterwards, so both the initial state and a
  // change on the live widget are covered.
  box_->put_IsDisabled(1);
  GtkEntry* entry = Show(0);
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(entry)));
  box_->put_IsDisabled(0);
  EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(entry)));
}

}  // namespace
