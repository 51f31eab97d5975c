// The combo box under the harness, in a plain window as a page hosts it:
// keys typed into the real list select ahead, Return in the editable list
// adds what was typed, Escape and the keys before Return raise nothing,
// Tab is the page's, a pick by mouse raises once, and a change of style
// keeps the items and the selection.
#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"

namespace {

using namespace qvtest::gui;
using qvcom::Bstr;
using Events = IqvlComboBoxEvents;

class ComboBoxGuiTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    box_ = Create<IqvlComboBox>(u"qvlPopups.qvlComboBox");
    events_ = Listen(box_.Get(), Events::iid);
    box_->AddComboBoxItems(Bstr(u"1|Gamma\n2|alpha\n3|Beta\n4|Delta"));
  }
  GtkComboBox* Show(std::int32_t style) {
    box_->put_ComboStyle(style);
    held_ = ShowControl(box_.Get(), {20, 20, 220, 30});
    Settle();
    events_->events.clear();
    return Combo();
  }
  GtkComboBox* Combo() const { return GTK_COMBO_BOX(FindWidget(held_, GTK_TYPE_COMBO_BOX)); }
  std::string Id() {
    Bstr id;
    box_->get_ComboBoxItemID(&id);
    return id.ToUtf8();
  }
  void TypeKeys(std::initializer_list<unsigned> keys) {
    for (unsigned key : keys) PressKey(key);
    Settle();
  }
  // The events raised, as "id text" lines.
  std::vector<std::string> Fired() const {
    std::vector<std::string> out;
    for (const auto& e : events_->events)
      out.push_back(std::to_string(e.id) + (e.text.empty() ? "" : " " + qvtext::Utf16ToUtf8(e.text)));
    return out;
  }

  qvcom::ComPtr<IqvlComboBox> box_;
  qvcom::ComPtr<EventLog> events_;
  GtkWidget* held_ = nullptr;  // the widget the host holds
};

TEST_F(ComboBoxGuiTest, KeysTypedInTimeSelectAheadWithoutAnEventAndTabIsThePages) {
  GtkComboBox* combo = Show(0);
  EXPECT_EQ(gtk_combo_box_get_active(combo), 0);  // alpha, Beta, Delta, Gamma
  TypeKeys({GDK_KEY_d, GDK_KEY_e});
  EXPECT_TRUE(WaitUntil([&] { return gtk_combo_box_get_active(combo) == 2; }, 3000));
  EXPECT_EQ(Id(), "4");
  TypeKeys({GDK_KEY_z});  // past the last name: nothing changes
  g_usleep(700000);
  Settle();
  EXPECT_EQ(gtk_combo_box_get_active(combo), 2);
  TypeKeys({GDK_KEY_Tab});
  EXPECT_EQ(Fired(), (std::vector<std::string>{"3"}));
}

TEST_F(ComboBoxGuiTest, ReturnInTheEditableListAddsTheTypedTextAndRaisesItOnce) {
  GtkComboBox* combo = Show(1);
  GtkEntry* entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)));
  ASSERT_TRUE(gtk_widget_has_focus(GTK_WIDGET(entry)));
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
  TypeKeys({GDK_KEY_e, GDK_KEY_p, GDK_KEY_s});
  EXPECT_STREQ(gtk_entry_get_text(entry), "eps");
  TypeKeys({GDK_KEY_Escape});
  EXPECT_TRUE(events_->events.empty());
  TypeKeys({GDK_KEY_Return});
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 eps"}));
  std::int32_t length = 0, position = -1;
  box_->get_ComboLength(&length);
  box_->FindItemPos(Bstr(u"eps"), &position);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(position, 3);
  // Return again on the unchanged text, then leaving the field: each ends the edit.
  TypeKeys({GDK_KEY_Return});
  gtk_window_set_focus(GTK_WINDOW(ControlWindowOfTest()), nullptr);
  Settle();
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 eps", "2 eps", "2 eps"}));
  box_->get_ComboLength(&length);
  EXPECT_EQ(length, 5);
}

TEST_F(ComboBoxGuiTest, TextTypedIntoTheEditableListIsNotOverwrittenByTypeAhead) {
  GtkComboBox* combo = Show(1);
  GtkEntry* entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)));
  ASSERT_TRUE(gtk_widget_has_focus(GTK_WIDGET(entry)));
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
  TypeKeys({GDK_KEY_e, GDK_KEY_p});
  g_usleep(800000);  // past the type-ahead time
  Settle();
  EXPECT_STREQ(gtk_entry_get_text(entry), "ep");
  TypeKeys({GDK_KEY_Return});
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 ep"}));
  std::int32_t position = -1;
  box_->FindItemPos(Bstr(u"ep"), &position);
  EXPECT_EQ(position, 3);  // alpha, Beta, Delta, ep, Gamma
}

TEST_F(ComboBoxGuiTest, APickByMouseRaisesOnceAndSettersNothing) {
  GtkComboBox* combo = Show(0);
  box_->put_ComboBoxItemID(Bstr(u"3"));
  box_->put_ComboBoxItemPos(3);
  box_->Rename(Bstr(u"1"), Bstr(u"Aleph"));
  box_->Remove(Bstr(u"2"));
  box_->SetComboBoxItemName(Bstr(u"Beta"), 0);
  EXPECT_TRUE(events_->events.empty());
  EXPECT_EQ(gtk_combo_box_get_active(combo), 1);

  Click(GTK_WIDGET(combo));
  GtkWidget* item = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !item; w = w->next)
      if (GtkWidget* menu = FindWidget(GTK_WIDGET(w->data), GTK_TYPE_MENU); menu && gtk_widget_get_mapped(menu))
        item = FindWidget(menu, GTK_TYPE_MENU_ITEM, 2);
    g_list_free(windows);
    return item != nullptr;
  }));
  Settle();
  Click(item);
  EXPECT_TRUE(WaitUntil([&] { return !events_->events.empty(); }));
  Settle();
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 Delta"}));
  EXPECT_EQ(Id(), "4");
}

TEST_F(ComboBoxGuiTest, AStyleChangeKeepsItemsAndSelectionInTheWidgetTheHostHolds) {
  Show(0);
  GtkWidget* held = held_;
  box_->put_ComboBoxItemID(Bstr(u"3"));
  box_->put_ComboStyle(2);
  GtkComboBox* combo = Combo();
  ASSERT_TRUE(gtk_combo_box_get_has_entry(combo));
  EXPECT_TRUE(gtk_widget_is_ancestor(GTK_WIDGET(combo), held));
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr), 4);
  EXPECT_EQ(gtk_combo_box_get_active(combo), 1);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo)))), "Beta");
  box_->put_ComboStyle(0);
  EXPECT_FALSE(gtk_combo_box_get_has_entry(Combo()));
  EXPECT_EQ(Id(), "3");
  box_->put_Disabled(1);
  EXPECT_FALSE(gtk_widget_is_sensitive(GTK_WIDGET(Combo())));
  EXPECT_TRUE(events_->events.empty());
}

}  // namespace
