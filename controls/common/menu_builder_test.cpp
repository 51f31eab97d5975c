// The menu builder under the GUI test harness: what an item shows, and a
// menu run at a point of the screen, chosen from and dismissed with keys.
#include "controls/common/menu_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/testing/gui/gui_harness.h"

namespace {

using namespace qvtest::gui;
using qvctl::MenuItemSpec;

// One item for each case: a mnemonic with a shortcut, a separator, a greyed item with a literal
// underscore, and an escaped ampersand.
const MenuItemSpec kItems[] = {
    {u"&Open\tCtrl+O", 10},
    {u"-", 11, true},
    {u"Save_as", 12, false, false},
    {u"&Fish && Chips", 13},
};

// Copies the child list into a vector so tests can index it; the pointers are borrowed from the
// container.
std::vector<GtkWidget*> Children(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* l = list; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  g_list_free(list);
  return out;
}

// Searches the whole tree below the widget, since an accelerator label could sit inside an item's
// box.
bool HoldsAccelLabel(GtkWidget* widget) {
  if (GTK_IS_ACCEL_LABEL(widget)) return true;
  if (!GTK_IS_CONTAINER(widget)) return false;
  for (GtkWidget* child : Children(widget))
    if (HoldsAccelLabel(child)) return true;
  return false;
}

// Each test gets a fresh menu and an empty list, which its callback fills with the activated ids
// in order.
class MenuBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_ = qvctl::BuildMenu(kItems, [this](std::int32_t id) { activated_.push_back(id); });
    // Takes over the floating reference, so the menu lives until TearDown even when a test never
    // shows it.
    g_object_ref_sink(menu_);
  }
  void TearDown() override {
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
    PumpEvents();
  }
  GtkWidget* menu_ = nullptr;
  std::vector<std::int32_t> activated_;
};

TEST_F(MenuBuilderTest, ItemsShowLabelMnemonicAndShortcutTextWithoutInstallingKeys) {
  const std::vector<GtkWidget*> items = Children(menu_);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_FALSE(HoldsAccelLabel(menu_));

  const std::vector<GtkWidget*> open = Children(gtk_bin_get_child(GTK_BIN(items[0])));
  ASSERT_EQ(open.size(), 2u);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(open[0])), "Open");
  // The access key is reported in lower case although the label shows "O".
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(open[0])), static_cast<guint>(GDK_KEY_o));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(open[1])), "Ctrl+O");
  EXPECT_EQ(gtk_widget_get_halign(open[1]), GTK_ALIGN_END);

  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items[1]));
  EXPECT_FALSE(gtk_widget_get_sensitive(items[2]));
  const std::vector<GtkWidget*> save = Children(gtk_bin_get_child(GTK_BIN(items[2])));
  ASSERT_EQ(save.size(), 1u);  // no shortcut, no second label
  // The underscore was doubled for GTK, so it shows as one character and marks no access key.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(save[0])), "Save_as");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Children(gtk_bin_get_child(GTK_BIN(items[3])))[0])), "Fish & Chips");

  EXPECT_EQ(qvctl::MenuItemId(items[3]), 13);
  EXPECT_EQ(*qvctl::MenuItemText(items[0]), u"&Open\tCtrl+O");
  // The hook's text has neither ampersand nor shortcut, so the raw "&Open" on the next line finds
  // nothing.
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(GTK_MENU_SHELL(menu_), u"Open"), items[0]);
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(GTK_MENU_SHELL(menu_), u"&Open"), nullptr);
  // Both ampersands are removed for the hook, which leaves two spaces, while the label above shows
  // "Fish & Chips".
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(GTK_MENU_SHELL(menu_), u"Fish  Chips"), items[3]);
}

TEST_F(MenuBuilderTest, AHookActivatesTheItemItNamesUnlessItIsInsensitive) {
  // Only a hit writes the id, so this value survives the two failed calls.
  std::int32_t id = -1;
  EXPECT_EQ(qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu_), u"Save_as", &id), qvctl::MenuHit::kDisabled);
  EXPECT_EQ(qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu_), u"Open\tCtrl+O", &id),
            qvctl::MenuHit::kNotFound);
  EXPECT_TRUE(activated_.empty());
  EXPECT_EQ(qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu_), u"Fish  Chips", &id), qvctl::MenuHit::kFound);
  EXPECT_EQ(id, 13);
  // One entry shows that a single activation calls the owner exactly once.
  EXPECT_EQ(activated_, std::vector<std::int32_t>{13});
}

TEST_F(MenuBuilderTest, CheckItemsShowTheirSpecsMarkAndUpdatesReachTheHooks) {
  std::vector<std::int32_t> chosen;
  // The flags after the id are separator, sensitive, checkable and checked, in that order.
  GtkWidget* item =
      qvctl::BuildMenuItem({u"&Messages", 20, false, true, true, true}, [&](std::int32_t id) { chosen.push_back(id); });
  // The item is in no menu yet, so the test holds it by its own reference.
  g_object_ref_sink(item);
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(item));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
  gtk_menu_item_activate(GTK_MENU_ITEM(item));  // chosen: the mark stays as the item set it
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
  // GTK switched the mark off and the handler switched it back on; that second activation is
  // blocked, so 20 is noted once.
  EXPECT_EQ(chosen, std::vector<std::int32_t>{20});

  // Changes text, sensitivity and mark together; the expectations below look at each in the widget
  // and in the stored spec.
  qvctl::UpdateMenuItem(item, {u"&History\tCtrl+H", 20, false, false, true, false});
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
  EXPECT_EQ(chosen, std::vector<std::int32_t>{20});  // a new mark is no choice
  EXPECT_FALSE(gtk_widget_get_sensitive(item));
  const std::vector<GtkWidget*> parts = Children(gtk_bin_get_child(GTK_BIN(item)));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(parts[0])), "History");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(parts[1])), "Ctrl+H");
  EXPECT_EQ(*qvctl::MenuItemText(item), u"&History\tCtrl+H");
  // Activated directly, GTK turns the mark on, and the handler puts it back to the updated spec's
  // unchecked state.
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));

  // The menu takes its own reference, so the hook can find the item here and the test can drop its
  // reference below.
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
  std::int32_t id = 0;
  EXPECT_EQ(qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu_), u"History", &id), qvctl::MenuHit::kDisabled);
  g_object_unref(item);
}

// Runs the menu at (x, y) and types `keys` into it once it shows.
std::int32_t RunWithKeys(GtkWidget* menu, int x, int y, std::vector<unsigned> keys, GdkRectangle* shownAt) {
  struct Pending {
    GtkWidget* menu;
    std::vector<unsigned> keys;
    GdkRectangle* shownAt;
  };
  // Set up before RunMenu, which does not return until the menu closes; the timer fires inside its
  // nested loop and tries again every 20 ms.
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        GtkWidget* top = gtk_widget_get_toplevel(p->menu);
        // Before the menu is mapped and its top-level window exists there is no origin to read and
        // no menu to take the keys.
        if (!gtk_widget_get_mapped(p->menu) || !gtk_widget_get_window(top)) return G_SOURCE_CONTINUE;
        gdk_window_get_origin(gtk_widget_get_window(top), &p->shownAt->x, &p->shownAt->y);
        for (unsigned key : p->keys) PressKey(key);
        // The timer owns the record and frees it on the one path that ends it.
        delete p;
        return G_SOURCE_REMOVE;
      },
      new Pending{menu, std::move(keys), shownAt});
  return qvctl::RunMenu(GTK_MENU(menu), [&](GtkMenu* m) { qvctl::PopUpMenuAtScreenPoint(m, x, y, nullptr); });
}

TEST_F(MenuBuilderTest, ARunMenuShowsAtItsPointAndAnswersTheChosenItem) {
  // Filled in by the timer while the menu is up, so it is valid only after RunWithKeys returns.
  GdkRectangle shownAt{};
  // Down from nothing selects the first item; the insensitive one is skipped.
  EXPECT_EQ(RunWithKeys(menu_, 200, 150, {GDK_KEY_Down, GDK_KEY_Down, GDK_KEY_Return}, &shownAt), 13);
  EXPECT_EQ(shownAt.x, 200);
  EXPECT_EQ(shownAt.y, 150);
  // The item's own callback ran as well, besides the id RunMenu returned.
  EXPECT_EQ(activated_, std::vector<std::int32_t>{13});
  EXPECT_FALSE(gtk_widget_get_mapped(menu_));
}

TEST_F(MenuBuilderTest, TheMnemonicChoosesAndEscapeDismisses) {
  GdkRectangle shownAt{};
  // The key matches the mnemonic of "&Open", which activates the item without Return.
  EXPECT_EQ(RunWithKeys(menu_, 10, 10, {GDK_KEY_o}, &shownAt), 10);
  // Runs the same menu a second time, so it also needs the first run's handlers to be gone;
  // dismissal answers 0.
  EXPECT_EQ(RunWithKeys(menu_, 10, 10, {GDK_KEY_Escape}, &shownAt), 0);
  EXPECT_EQ(activated_, std::vector<std::int32_t>{10});
}

TEST_F(MenuBuilderTest, AGreyedItemSaysWhyInItsTooltipAndAnItemInUseSaysNothing) {
  MenuItemSpec spec{u"Compare", 30, false, false};
  spec.whyGreyed = u"No second file.";
  GtkWidget* item = qvctl::BuildMenuItem(spec);
  g_object_ref_sink(item);
  // GTK returns a copy, which the test must free.
  gchar* tip = gtk_widget_get_tooltip_text(item);
  EXPECT_STREQ(tip, "No second file.");
  g_free(tip);
  spec.sensitive = true;  // the reason is kept, but an item in use needs none
  qvctl::UpdateMenuItem(item, spec);
  // A null text means no tooltip at all, though the spec still holds its reason.
  EXPECT_EQ(gtk_widget_get_tooltip_text(item), nullptr);
  spec.sensitive = false;
  spec.whyGreyed = u"Not now.";
  // Greyed again with another reason, the item must show the new text and not the first one.
  qvctl::UpdateMenuItem(item, spec);
  tip = gtk_widget_get_tooltip_text(item);
  EXPECT_STREQ(tip, "Not now.");
  g_free(tip);
  g_object_unref(item);
}

}  // namespace
