// The main window's menu as a model: menu 221 remapped to action codes,
// captions with shortcut texts, greying and checking, the test hook's walk,
// and which actions may fire from the keyboard.
#include <gtest/gtest.h>

#include <set>

#include "compat/settings/settings_tree.h"
#include "compat/text/unicode.h"
#include "controls/common/menu_items.h"
#include "shell/core/cntActionEnabling.h"
#include "shell/core/cntContainerMenu.h"

namespace {

// Needs a two-letter literal, because letters[0] and letters[1] are both read; the list further
// down that holds u"" goes through PackActionCode instead.
constexpr cntActionCode Code(const char16_t* letters) { return ActionCode(char(letters[0]), char(letters[1])); }

// Captions as a menu path shows them: "File\nNew\nSession" for SN.
const cntMenuItem* ItemAt(const std::vector<cntMenuItem>& menu, std::initializer_list<const char16_t*> path) {
  // Goes down one level per caption and returns a pointer into the given menu, good only while its
  // vectors stay unchanged. Matching is by visible text, so "Session" finds
  // "&Session\tCtrl+Shift+N". If two items of one level show the same text, the last one wins; an
  // empty path or a caption that is not found gives null.
  const std::vector<cntMenuItem>* items = &menu;
  const cntMenuItem* found = nullptr;
  for (const char16_t* caption : path) {
    found = nullptr;
    for (const cntMenuItem& item : *items)
      if (!item.separator && qvctl::VisibleMenuText(item.caption) == caption) found = &item;
    if (!found) return nullptr;
    items = &found->submenu;
  }
  return found;
}

class MenuTest : public ::testing::Test {
 protected:
  // The settings tree passed in is empty and Localize gets no translator, so the fixture's tests
  // start from default shortcuts and the menu's own captions.
  void SetUp() override {
    shortcuts_.LoadDefaults(qvsettings::SettingsTree());
    menu_.Load();
    menu_.Localize(nullptr);
  }
  // The result of FindItem is dereferenced, so use this only for a code that has an item.
  const std::u16string& Caption(cntActionCode code) { return menu_.FindItem(code)->caption; }

  // Must stay declared before menu_, which is constructed from it. The two remain linked: a test
  // changes a shortcut here and then gives menu_ nothing but the action code to refresh.
  cntAcceleratorList shortcuts_;
  cntContainerMenu menu_{shortcuts_};
};

TEST(MenuTable, EveryMenuIdMapsToItsActionCode) {
  const struct {
    std::uint32_t id;
    const char16_t* code;
  } cases[] = {{222, u"SN"}, {32834, u"FO"}, {233, u"FE"}, {32836, u"DC"}, {239, u"ED"}, {292, u"DB"}};
  for (const auto& c : cases) EXPECT_EQ(MenuIdToActionCode(c.id), Code(c.code)) << c.id;
  // None of these is a command id of the table: 221 is the menu's own number, and 0x4E53 is the
  // packed code of SN. Translating an id that has already been translated therefore gives 0, not
  // the same code again.
  for (std::uint32_t other : {0u, 1u, 221u, 230u, 32835u, 0x4E53u}) EXPECT_EQ(MenuIdToActionCode(other), 0) << other;
}

TEST(MenuTable, RemappingLeavesEachCommandItsOwnCodeAndNoItemWithout) {
  std::vector<cntMenuItem> menu = LoadMainMenu();
  RemapMenuCommandIds(menu);
  // A set drops repeats, so its size matches the command count only when no two items share a
  // code.
  std::set<std::uint32_t> ids;
  std::size_t commands = 0;
  // Held in a std::function because the lambda calls itself for each submenu, which it captures by
  // reference to its own variable.
  std::function<void(const std::vector<cntMenuItem>&)> walk = [&](const std::vector<cntMenuItem>& items) {
    for (const cntMenuItem& item : items) {
      if (item.popup) {
        // Remapping must leave a submenu's title at id 0, since it stands for no command.
        EXPECT_EQ(item.id, 0u) << qvtext::Utf16ToUtf8(item.caption);
        walk(item.submenu);
      } else if (!item.separator) {
        ++commands;
        EXPECT_NE(item.id, 0u);
        ids.insert(item.id);
      }
    }
  };
  walk(menu);
  EXPECT_EQ(commands, 51u);  // every id of the table but ED's 239
  EXPECT_EQ(ids.size(), 51u);
  // SN packs with the first letter in the low byte: 'S' is 0x53 and 'N' is 0x4E, which gives
  // 0x4E53.
  EXPECT_EQ(ItemAt(menu, {u"File", u"New", u"Session"})->id, 0x4E53u);
}

TEST_F(MenuTest, CaptionsAfterStartCarryTheShortcutTextAfterATab) {
  const struct {
    std::initializer_list<const char16_t*> path;
    const char16_t* caption;
  } cases[] = {
      {{u"File", u"New", u"Session"}, u"&Session\tCtrl+Shift+N"},
      {{u"Edit", u"Find"}, u"Find\tCtrl+Shift+F"},
      {{u"File", u"Exit"}, u"&Exit\tAlt+F4"},
      {{u"Help", u"Topics"}, u"&Topics"},
      {{u"View", u"Back"}, u"Back\tAlt+Left Arrow"},
      {{u"Edit", u"Add", u"Parameter"}, u"Parameter\tInsert"},
      {{u"File", u"New"}, u"New"},  // a submenu: no shortcut
      {{u"Tools", u"Process"}, u"&Process\tCtrl+G"},
  };
  for (const auto& c : cases) {
    const cntMenuItem* item = ItemAt(menu_.Items(), c.path);
    ASSERT_NE(item, nullptr) << qvtext::Utf16ToUtf8(*c.path.begin());
    EXPECT_EQ(item->caption, c.caption);
  }
  // Removing index 5 needs six top-level items, so the test stops here if the count differs. The
  // joined bar then shows that the other five kept their order and carry no TAB.
  ASSERT_EQ(menu_.Items().size(), 6u);
  menu_.RemoveTopLevel(5);
  std::u16string bar;
  for (const cntMenuItem& item : menu_.Items()) bar += item.caption + u"|";
  EXPECT_EQ(bar, u"&File|&Edit|&View|&Tools|&Help|");
}

TEST_F(MenuTest, ShortcutChangesRewriteTheItemsCaption) {
  const auto key = [](bool ctrl, std::uint32_t code) {
    cntShortcutKey k;
    // The key codes are the capital letters' own values: 0x4D is M, 0x48 is H and 0x51 is Q.
    k.Set(ctrl, false, false, code);
    return k;
  };
  std::vector<std::u16string> changed;
  menu_.onItemChanged = [&](const cntMenuItem& item) { changed.push_back(item.caption); };
  const struct {
    const char16_t* code;
    cntShortcutKey shortcut;
    const char16_t* caption;
  } steps[] = {
      {u"OS", key(true, 0x4D), u"&Save Option File\tCtrl+M"},
      {u"GH", key(true, 0x48), u"&History\tCtrl+H"},
      {u"GH", key(false, 0x48), u"&History"},  // a letter alone is refused: no shortcut
      {u"SN", key(true, 0x51), u"&Session\tCtrl+Q"},
  };
  for (const auto& s : steps) {
    // The order matters: the shortcut list changes first, and the menu then builds the caption
    // from what the list holds. GH goes through this twice, gaining "\tCtrl+H" and then losing the
    // TAB along with the shortcut.
    shortcuts_.SetShortcut(Code(s.code), s.shortcut);
    menu_.UpdateMenuItemShortcut(Code(s.code), nullptr);
    EXPECT_EQ(Caption(Code(s.code)), s.caption);
    // The callback copied the caption while it ran, so this also proves that the item is rewritten
    // before onItemChanged is called.
    EXPECT_EQ(changed.back(), s.caption);
  }
  shortcuts_.RestoreDefault(Code(u"SN"));
  menu_.UpdateMenuItemShortcut(Code(u"SN"), nullptr);
  EXPECT_EQ(Caption(Code(u"SN")), u"&Session\tCtrl+Shift+N");
  // No item: nothing changes, nothing is told.
  const std::size_t told = changed.size();
  menu_.UpdateMenuItemShortcut(Code(u"SC"), nullptr);
  menu_.UpdateMenuItemShortcut(Code(u"ET"), nullptr);
  EXPECT_EQ(changed.size(), told);
}

TEST_F(MenuTest, TranslationsTakeTheWholeCaptionAsKey) {
  // The fixture's menu has already been through Localize, so this test loads one of its own.
  cntContainerMenu menu(shortcuts_);
  menu.Load();
  std::vector<std::u16string> keys;
  menu.Localize([&](const std::u16string& caption) -> std::optional<std::u16string> {
    keys.push_back(caption);
    if (caption == u"&Session") return u"&Sitzung";
    if (caption == u"Find") return u"";  // the call gave no text
    return caption;
  });
  EXPECT_EQ(menu.FindItem(Code(u"SN"))->caption, u"&Sitzung\tCtrl+Shift+N");
  // A translation without text still replaces the caption and is not taken as "no translation";
  // the TAB and shortcut are appended all the same.
  EXPECT_EQ(menu.FindItem(Code(u"EF"))->caption, u"\tCtrl+Shift+F");
  EXPECT_EQ(menu.FindItem(Code(u"SA"))->caption, u"Save Session File &As...");
  EXPECT_NE(std::find(keys.begin(), keys.end(), u"Save Session File &As..."), keys.end());
  // Submenu titles are looked up too, not only commands.
  EXPECT_NE(std::find(keys.begin(), keys.end(), u"&File"), keys.end());
  // The shortcut's change translates the shown text again.
  menu.UpdateMenuItemShortcut(Code(u"SN"), [&](const std::u16string& caption) -> std::optional<std::u16string> {
    keys.push_back(caption);
    return caption;
  });
  // The key is the caption as it now stands, without its TAB part, so a translator must cope with
  // being handed its own earlier output.
  EXPECT_EQ(keys.back(), u"&Sitzung");
}

TEST_F(MenuTest, EnablingAndCheckingChangeOnlyItemsThatExist) {
  std::vector<std::u16string> changed;
  menu_.onItemChanged = [&](const cntMenuItem& item) { changed.push_back(item.caption); };
  EXPECT_TRUE(menu_.FindItem(Code(u"OS"))->grayed);
  EXPECT_TRUE(menu_.Enable(Code(u"OS"), true));
  EXPECT_FALSE(menu_.FindItem(Code(u"OS"))->grayed);
  // The return value says that the item exists, not that anything changed.
  EXPECT_TRUE(menu_.Enable(Code(u"OS"), true));  // unchanged: not told again
  EXPECT_EQ(changed.size(), 1u);
  EXPECT_TRUE(menu_.FindItem(Code(u"VM"))->checked);
  EXPECT_TRUE(menu_.Check(Code(u"VM"), false));
  EXPECT_FALSE(menu_.FindItem(Code(u"VM"))->checked);
  EXPECT_TRUE(menu_.Check(Code(u"SN"), true));
  EXPECT_TRUE(menu_.FindItem(Code(u"SN"))->checked);
  // ED belongs here although MenuIdToActionCode knows it: id 239 has a code but no item carries
  // it.
  for (const char16_t* none : {u"SC", u"ED", u"MU", u""}) {
    EXPECT_FALSE(menu_.Enable(PackActionCode(none), false)) << qvtext::Utf16ToUtf8(none);
    EXPECT_FALSE(menu_.Check(PackActionCode(none), true)) << qvtext::Utf16ToUtf8(none);
  }
  // One call each for enabling OS, unchecking VM and checking SN; the repeated Enable and the
  // codes without an item added none.
  EXPECT_EQ(changed.size(), 3u);
}

TEST_F(MenuTest, WalkFindsVisibleCaptionsExactlyAndReportsWhereItStops) {
  const struct {
    const char16_t* path;
    cntContainerMenu::WalkResult::Kind kind;
    // The piece at which the walk stopped, spelled as in the path, with any "&" or TAB kept.
    const char16_t* piece;
    std::vector<cntActionCode> fired;
  } cases[] = {
      {u"File\nExit", cntContainerMenu::WalkResult::kDone, u"", {Code(u"FE")}},
      {u"File\nNew\nSession", cntContainerMenu::WalkResult::kDone, u"", {Code(u"SN")}},
      {u"\nFile\n\nExit\n", cntContainerMenu::WalkResult::kDone, u"", {Code(u"FE")}},  // empty pieces skipped
      {u"File", cntContainerMenu::WalkResult::kDone, u"", {}},                         // opens nothing
      {u"file\nExit", cntContainerMenu::WalkResult::kNotFound, u"file", {}},
      {u"File\n&Exit", cntContainerMenu::WalkResult::kNotFound, u"&Exit", {}},
      {u"File\nExit\tAlt+F4", cntContainerMenu::WalkResult::kNotFound, u"Exit\tAlt+F4", {}},
      {u"File\nSave Option File", cntContainerMenu::WalkResult::kDisabled, u"Save Option File", {}},
      // A command item leaves the walk in its menu.
      {u"File\nExit\nProperties", cntContainerMenu::WalkResult::kDone, u"", {Code(u"FE"), Code(u"SP")}},
      {u"Help\nAbout Quorvel", cntContainerMenu::WalkResult::kDone, u"", {Code(u"HA")}},
  };
  for (const auto& c : cases) {
    std::vector<cntActionCode> fired;
    const auto result = menu_.WalkMenuPath(c.path, [&](cntActionCode code) { fired.push_back(code); });
    EXPECT_EQ(result.kind, c.kind) << qvtext::Utf16ToUtf8(c.path);
    EXPECT_EQ(result.piece, c.piece);
    EXPECT_EQ(fired, c.fired);
  }
}

TEST_F(MenuTest, KeyboardMayFireByButtonThenItemThenNeither) {
  cntContainerToolbar toolbar(shortcuts_);
  // The OS item is loaded greyed, so its enabled button is what lets the key through in the first
  // case. GT is greyed as well but has no button, and is refused.
  toolbar.AddButton(Code(u"OS"), u"Save Option File");
  toolbar.AddButton(Code(u"PS"), u"Process");
  menu_.RemoveTopLevel(5);  // the Debug menu
  const auto enabled = [&](const char16_t* code) { return IsActionEnabled(Code(code), toolbar, menu_); };
  const struct {
    const char16_t* code;
    bool enabled;
  } before[] = {
      {u"OS", true},   // greyed item, enabled button
      {u"GT", false},  // greyed item, no button
      {u"VM", true},   // checked item
      {u"SN", true},   // plain item
      {u"SC", true},   // neither
      {u"MR", true},   // its Debug menu is gone
      {u"EC", true},   // editing actions always
      {u"CU", false},
  };
  for (const auto& c : before) EXPECT_EQ(enabled(c.code), c.enabled) << qvtext::Utf16ToUtf8(c.code);
  toolbar.Enable(Code(u"PS"), false);
  menu_.Enable(Code(u"PS"), false);
  // With the button off the item decides, and it is greyed too.
  EXPECT_FALSE(enabled(u"PS"));
  toolbar.Enable(Code(u"OS"), false);
  EXPECT_FALSE(enabled(u"OS"));  // the item decides: still greyed
  menu_.Enable(Code(u"OS"), true);
  // The button is still disabled here, so an enabled item is enough by itself.
  EXPECT_TRUE(enabled(u"OS"));
  menu_.Enable(Code(u"VM"), false);  // greyed and checked
  EXPECT_FALSE(enabled(u"VM"));
}

}  // namespace
