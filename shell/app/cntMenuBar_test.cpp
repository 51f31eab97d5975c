// The main window's menu bar under the GUI test harness: what it shows after
// start, the pages changing its items, the test hook's walk, which keys may
// fire, and an item chosen with the pointer reaching the page.
#include <gtest/gtest.h>

#include <fstream>

#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"
#include "locale/testing/LocaleTestSupport.h"
#include "shell/app/cntMenuBarView.h"
#include "shell/app/cntShellTest.h"

namespace {

using namespace qvtest::gui;
using qvcom::Variant;

// Takes the first two characters only, so a literal needs at least two letters, both ASCII since
// each is narrowed to a char.
constexpr cntActionCode Code(const char16_t* letters) { return ActionCode(char(letters[0]), char(letters[1])); }

// Keeps the container's order, so a test can pick an item by its index. The list is freed here,
// the widgets in it stay the container's.
std::vector<GtkWidget*> Children(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* c = list; c; c = c->next) out.push_back(GTK_WIDGET(c->data));
  g_list_free(list);
  return out;
}

// The texts an item shows: its label and, when it has one, its shortcut.
std::string Shown(GtkWidget* item) {
  // An item's child is a container of labels. gtk_label_get_text leaves out the access key's mark,
  // so &Exit with Alt+F4 reads Exit|Alt+F4.
  std::string text;
  for (GtkWidget* part : Children(gtk_bin_get_child(GTK_BIN(item))))
    text += (text.empty() ? "" : "|") + std::string(gtk_label_get_text(GTK_LABEL(part)));
  return text;
}

std::string TopLevel(GtkWidget* bar) {
  // Each name is followed by a space, the last one too, so expected strings end in one.
  std::string names;
  for (GtkWidget* item : Children(bar)) names += Shown(item) + " ";
  return names;
}

class MenuBarTest : public ShellTest {
 protected:
  GtkWidget* Item(const char16_t* code) { return shell_->MenuBar()->ItemOf(Code(code)); }
  const std::u16string& Caption(const char16_t* code) { return shell_->Menu().FindItem(Code(code))->caption; }
  bool Checked(const char16_t* code) { return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(Item(code))); }
};

TEST_F(MenuBarTest, AfterStartTheItemsShowTheirCaptionsAndShortcuts) {
  EXPECT_EQ(TopLevel(shell_->MenuBar()->Widget()), "File Edit View Tools Help ");
  const struct {
    const char16_t* code;
    const char16_t* caption;
    const char* shown;
    bool sensitive;
  } cases[] = {
      {u"SN", u"&Session\tCtrl+Shift+N", "Session|Ctrl+Shift+N", true},
      {u"EF", u"Find\tCtrl+Shift+F", "Find|Ctrl+Shift+F", true},
      {u"FE", u"&Exit\tAlt+F4", "Exit|Alt+F4", true},
      {u"HT", u"&Topics", "Topics", true},
      {u"OS", u"&Save Option File\tCtrl+S", "Save Option File|Ctrl+S", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Caption(c.code), c.caption);
    ASSERT_NE(Item(c.code), nullptr);
    EXPECT_EQ(Shown(Item(c.code)), c.shown);
    EXPECT_EQ(gtk_widget_get_sensitive(Item(c.code)), c.sensitive) << c.shown;
  }
  EXPECT_EQ(shell_->Menu().FindItem(0x4E53)->id, 0x4E53u);
  EXPECT_EQ(Item(u"MR"), nullptr);  // no Debug menu without the switch
}

// Turns the switch on through an override, so it takes effect for the shell that this fixture
// starts.
class DebugMenuBarTest : public MenuBarTest {
 protected:
  bool Debug() const override { return true; }
};

TEST_F(DebugMenuBarTest, TheDebugSwitchKeepsTheDebugMenu) {
  EXPECT_EQ(TopLevel(shell_->MenuBar()->Widget()), "File Edit View Tools Help Debug ");
  EXPECT_NE(Item(u"MR"), nullptr);
}

// Marks and captions are read back from both the model and the widget, so the test fails if the
// view's change hook misses one.
TEST_F(MenuBarTest, PagesMarkGreyAndReshortcutItemsInModelAndView) {
  ASSERT_TRUE(Checked(u"VM"));
  ASSERT_EQ(Hook(u"MarkEvent", {Variant(u"VM"), Variant(std::int32_t{0})}), qvcom::S_OK);
  EXPECT_FALSE(shell_->Menu().FindItem(Code(u"VM"))->checked);
  EXPECT_FALSE(Checked(u"VM"));
  ASSERT_EQ(Hook(u"MarkEvent", {Variant(u"VM"), Variant(std::int32_t{1})}), qvcom::S_OK);
  EXPECT_TRUE(shell_->Menu().FindItem(Code(u"VM"))->checked);
  EXPECT_TRUE(Checked(u"VM"));

  ASSERT_EQ(Hook(u"EnableEvent", {Variant(u"OS"), Variant(std::int32_t{1})}), qvcom::S_OK);
  EXPECT_TRUE(gtk_widget_get_sensitive(Item(u"OS")));

  const auto add = [&](const char16_t* code, bool ctrl, std::int32_t key) {
    return Hook(u"AddShortcut", {Variant(code), Variant(std::int32_t{ctrl}), Variant(std::int32_t{0}),
                                 Variant(std::int32_t{0}), Variant(key)});
  };
  // The steps run in order: the refused H without Ctrl must come after Ctrl+H was given, as it
  // shows that a refusal also takes the earlier shortcut away.
  const struct {
    const char16_t* code;
    bool ctrl;
    std::int32_t key;
    const char16_t* caption;
    const char* shown;
  } steps[] = {
      {u"OS", true, 0x4D, u"&Save Option File\tCtrl+M", "Save Option File|Ctrl+M"},
      {u"GH", true, 0x48, u"&History\tCtrl+H", "History|Ctrl+H"},
      {u"GH", false, 0x48, u"&History", "History"},  // a letter alone is refused: no shortcut
  };
  for (const auto& s : steps) {
    // The result is left unchecked here; the caption after it tells whether the shortcut was
    // taken.
    add(s.code, s.ctrl, s.key);
    EXPECT_EQ(Caption(s.code), s.caption);
    EXPECT_EQ(Shown(Item(s.code)), s.shown);
  }
  // OS holds Ctrl+M from the first step, so seeing Ctrl+S again proves that the default came back.
  ASSERT_EQ(Hook(u"RestoreDefaultShortcuts", {Variant(u"OS")}), qvcom::S_OK);
  EXPECT_EQ(Shown(Item(u"OS")), "Save Option File|Ctrl+S");
}

TEST_F(MenuBarTest, TheHookWalksVisibleCaptionsAndFiresAtOnce) {
  Call(u"handle", {Variant(u"FE"), Variant(std::int32_t{0})});
  // A path is captions joined by newlines, without access keys and matched with case, so file is
  // not found. Ending on a popup such as File answers ok and runs nothing.
  const struct {
    const char16_t* path;
    const char* answer;
    int exits;
  } cases[] = {
      {u"File\nExit", "ok", 1},
      {u"file\nExit", "error: Error!\nMenu item 'file' not found.", 0},
      {u"File\nSave Option File", "error: Error!\nMenu item 'Save Option File' disabled.", 0},
      {u"File", "ok", 0},
  };
  for (const auto& c : cases) {
    // Without the reset the one exit of the first case would be counted in the next, which expects
    // none. The handler is registered anew after it.
    Call(u"reset");
    Call(u"handle", {Variant(u"FE"), Variant(std::int32_t{0})});
    // Fired before the hook returns, as a sent command is.
    EXPECT_EQ(Call(u"try_hook", {Variant(u"DbgCallMenuCommand"), Variant(c.path)}), c.answer);
    EXPECT_EQ(Runs(u"FE"), c.exits) << c.answer;
  }
  EXPECT_NE(shell_->MainWindow(), nullptr);
}

TEST_F(MenuBarTest, KeysFireByButtonThenItemAndOtherwiseReachThePage) {
  // Keys go to the focused widget, and the cases look at what the page saw, so the page needs the
  // focus first.
  ASSERT_TRUE(FocusPage());
  const auto add = [&](const char16_t* code, std::int32_t key) {
    Hook(u"AddShortcut",
         {Variant(code), Variant(std::int32_t{1}), Variant(std::int32_t{0}), Variant(std::int32_t{0}), Variant(key)});
  };
  add(u"GT", 'K');
  add(u"VM", 'J');
  Hook(u"EnableEvent", {Variant(u"PS"), Variant(std::int32_t{0})});
  const struct {
    const char16_t* code;
    unsigned keyval;
    bool fires;
    // The code the page reports for the key, which is that of the capital letter: g gives 71, the
    // code of G.
    int keyCode;
  } cases[] = {
      {u"PS", GDK_KEY_g, false, 71},  // button and item greyed by the page
      {u"OS", GDK_KEY_s, true, 83},   // greyed item, enabled button
      {u"GT", GDK_KEY_k, false, 75},  // greyed item, no button
      {u"VM", GDK_KEY_j, true, 74},   // checked item
  };
  for (const auto& c : cases) {
    Call(u"reset");
    Call(u"handle", {Variant(c.code), Variant(true)});
    PressKey(c.keyval, GDK_CONTROL_MASK);
    Settle();
    EXPECT_EQ(Runs(c.code), c.fires ? 1 : 0) << c.keyCode;
    const std::string seen = Call(u"keys_seen");
    // A key goes one way only: a command that fires must keep it from the page, and one that does
    // not must leave it to the page.
    EXPECT_EQ(seen.find(std::to_string(c.keyCode)) != std::string::npos, !c.fires) << c.keyCode << ": " << seen;
  }
}

// Where the middle of an item shows on the screen.
GdkPoint MiddleOf(GtkWidget* item) {
  GtkAllocation a;
  gtk_widget_get_allocation(item, &a);
  // The offsets are from the item's own corner: an item of 80 by 24 gives 40, 12.
  return ScreenPointOf(item, a.width / 2, a.height / 2);
}

TEST_F(MenuBarTest, AnItemChosenWithThePointerReachesThePageOnceTheMenuHasClosed) {
  Call(u"handle", {Variant(u"SN"), Variant(true)});
  ASSERT_TRUE(WaitUntil([&] { return shell_->Splash() == nullptr; }, 5000));
  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  GtkWidget* file = Children(shell_->MenuBar()->Widget())[0];
  GdkPoint p = MiddleOf(file);
  MovePointer(p.x, p.y);
  PressButton(true);
  PressButton(false);
  GtkWidget* fileMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(file));
  // A menu has no place on the screen until it is mapped, so the waits come before the item
  // positions are worked out.
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_get_mapped(fileMenu); }));
  GtkWidget* newItem = Children(fileMenu)[0];
  Settle();
  p = MiddleOf(newItem);
  MovePointer(p.x, p.y);
  GtkWidget* newMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(newItem));
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_get_mapped(newMenu); }));
  Settle();
  p = MiddleOf(Item(u"SN"));
  MovePointer(p.x, p.y);
  Settle();
  PressButton(true);
  PressButton(false);
  // The command may arrive some time after the click, so it is waited for; the menu must be closed
  // by then.
  EXPECT_TRUE(WaitUntil([&] { return Runs(u"SN") == 1; }));
  EXPECT_FALSE(gtk_widget_get_mapped(fileMenu));
}

// The user's language is German, and a translation file gives the menu its captions.
class GermanMenuBarTest : public MenuBarTest {
 protected:
  // The file must be there before the shell starts. The entry with the empty msgid is the header
  // that names the character set; &File and &Session alone are given a translation.
  void BeforeStart() override {
    const std::filesystem::path translations = Root() / "lib/locale/LC_MESSAGES";
    std::filesystem::create_directories(translations);
    std::ofstream(translations / "quorveldeu.po") << "msgid \"\"\nmsgstr \"\"\n"
                                                     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                                     "msgid \"&Session\"\nmsgstr \"&Sitzung\"\n\n"
                                                     "msgid \"&File\"\nmsgstr \"&Datei\"\n";
    // The working directory belongs to the whole process, so the old one is kept and put back in
    // TearDown.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(Root() / "sys/exec");
  }
  void TearDown() override {
    MenuBarTest::TearDown();
    std::filesystem::current_path(previous_);
  }
  qvtest::UserLanguage user_{"de_DE.UTF-8"};
  std::filesystem::path previous_;
};

// The msgid has no shortcut, yet the translated caption keeps Ctrl+Shift+N. Edit and Find have no
// entry in the file and stay in English.
TEST_F(GermanMenuBarTest, CaptionsAreTranslatedThroughTheTranslationFile) {
  EXPECT_EQ(Caption(u"SN"), u"&Sitzung\tCtrl+Shift+N");
  EXPECT_EQ(Shown(Item(u"SN")), "Sitzung|Ctrl+Shift+N");
  EXPECT_EQ(TopLevel(shell_->MenuBar()->Widget()), "Datei Edit View Tools Help ");
  EXPECT_EQ(Caption(u"EF"), u"Find\tCtrl+Shift+F");
  // The hook reads the captions as shown.
  Call(u"handle", {Variant(u"SN"), Variant(true)});
  EXPECT_EQ(Call(u"try_hook", {Variant(u"DbgCallMenuCommand"), Variant(u"Datei\nNew\nSitzung")}), "ok");
  EXPECT_EQ(Runs(u"SN"), 1);
}

}  // namespace
