// The toolbar as a model: the main window's buttons laid out in cells, their
// tooltips, the mouse steps and what each draws and fires.
#include <gtest/gtest.h>

#include "compat/settings/settings_tree.h"
#include "compat/text/unicode.h"
#include "shell/core/cntContainerToolbar.h"

namespace {

// Reads two characters, so a null code must be kept out; SetUp tests for it first.
constexpr cntActionCode Code(const char16_t* letters) { return ActionCode(char(letters[0]), char(letters[1])); }

// The main window's buttons: action and caption, an empty action a separator.
const struct {
  // Null marks a separator, and SetUp branches on this field alone. The order of the rows fixes
  // the cells, the image numbers and which button a text search meets first, so a new row shifts
  // the numbers the tests expect.
  const char16_t* code;
  const char16_t* caption;
} kButtons[] = {
    {u"GB", u"Back"},
    {u"GF", u"Forward"},
    {nullptr, nullptr},
    {u"SN", u"New Session"},
    {u"SL", u"Open Session"},
    {u"SS", u"Save Session"},
    {nullptr, nullptr},
    {u"ON", u"New Option File"},
    {u"OL", u"Load Option File"},
    {u"OS", u"Save Option File"},
    {u"OA", u"Save Option File As..."},
    {nullptr, nullptr},
    {u"CL", u"Load CLDATA File"},
    {nullptr, nullptr},
    {u"PS", u"Process"},
    {u"PA", u"Process All"},
    {nullptr, nullptr},
    {u"FP", u"Options"},
    {u"OC", u"Integrity Checks"},
    {nullptr, nullptr},
    {u"EU", u"Undo"},
    {u"ER", u"Redo"},
    {nullptr, nullptr},
    {u"HT", u"Help"},
    {u"HA", u"About Quorvel"},
};

// Each test gets a fresh toolbar with all the buttons and the default shortcuts, and two lists
// that record what the toolbar posts and draws. The tests drive it through mouse steps and calls,
// then compare the lists and the look of single buttons.
class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The defaults have to be in place before the buttons are added: the tooltip test expects "New
    // Session (Ctrl+Shift+N)" without any update call.
    shortcuts_.LoadDefaults(qvsettings::SettingsTree());
    for (const auto& b : kButtons) {
      if (b.code) toolbar_.AddButton(Code(b.code), b.caption);
      else
        toolbar_.AddSeparator();
    }
    // Both callbacks are set after the buttons are in, so the lists start empty for each test.
    toolbar_.post = [&](cntActionCode code) { posted_.push_back(code); };
    toolbar_.draw = [&](const cntToolbarEntry& entry) { drawn_.push_back(entry.action); };
  }
  const cntToolbarEntry& Entry(const char16_t* code) { return *toolbar_.FindEntry(Code(code)); }
  // The tests expect row 0 for a normal button, 1 for a hot one, 3 for one held down, and 4 for a
  // disabled button or a separator.
  int Row(const char16_t* code) { return cntContainerToolbar::RowOf(Entry(code)); }
  // The centre of a button.
  void Hover(const char16_t* code) {
    const cntToolbarRect& r = Entry(code).rect;
    toolbar_.MouseMove((r.left + r.right) / 2, 16, false);
  }
  // The key goes through Set, so a combination that would type a character reaches the list as the
  // empty shortcut. The tooltip is then updated by its own call.
  void SetShortcut(const char16_t* code, bool ctrl, bool shift, std::uint32_t key) {
    cntShortcutKey k;
    k.Set(ctrl, shift, false, key);
    shortcuts_.SetShortcut(Code(code), k);
    toolbar_.UpdateTooltip(Code(code));
  }

  // Must stay above toolbar_, which is constructed from it: members are initialised in the order
  // of their declaration.
  cntAcceleratorList shortcuts_;
  cntContainerToolbar toolbar_{shortcuts_};
  std::vector<cntActionCode> posted_;
  std::vector<cntActionCode> drawn_;
};

// A button takes 30 across and a separator 10, so 18 buttons and 7 separators end at 540 + 70 =
// 610. Images are numbered from 1 over the buttons, and separators have 0: SN is the fourth entry
// but has image 3.
TEST_F(ToolbarTest, CellsFromTheLeftWithTheBackgroundAfterTheLast) {
  const auto& entries = toolbar_.Entries();
  ASSERT_EQ(entries.size(), 25u);
  const struct {
    std::size_t index;
    cntToolbarRect rect;
    int image;
  } cases[] = {
      {0, {0, 0, 30, 33}, 1},       // GB
      {1, {30, 0, 60, 33}, 2},      // GF
      {2, {60, 0, 70, 33}, 0},      // the first separator
      {3, {70, 0, 100, 33}, 3},     // SN
      {24, {580, 0, 610, 33}, 18},  // HA
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entries[c.index].rect, c.rect) << c.index;
    EXPECT_EQ(entries[c.index].image, c.image) << c.index;
  }
  EXPECT_EQ(toolbar_.EntriesRight(), 610);
  EXPECT_EQ(toolbar_.Resize(800), 33);
  // Cells include their left and top edges but not the right and bottom ones: 29 is still GB, 30
  // is already GF, and 33 is below the row.
  EXPECT_EQ(toolbar_.EntryAt(29, 32)->action, Code(u"GB"));
  EXPECT_EQ(toolbar_.EntryAt(30, 0)->action, Code(u"GF"));
  EXPECT_TRUE(toolbar_.EntryAt(65, 10)->IsSeparator());
  EXPECT_EQ(toolbar_.EntryAt(610, 10), nullptr);
  EXPECT_EQ(toolbar_.EntryAt(10, 33), nullptr);
  for (const cntToolbarEntry& e : entries) {
    EXPECT_EQ(e.state, e.action ? 0x21u : 0x10u);
    EXPECT_EQ(cntContainerToolbar::RowOf(e), e.action ? 0 : 4);
  }
}

// The shortcut follows the caption in parentheses, and an action without one shows the bare
// caption. Updating has to replace the old parentheses, not add to them, and has to drop them when
// the shortcut goes.
TEST_F(ToolbarTest, TooltipsAreTheCaptionAndTheShortcut) {
  EXPECT_EQ(Entry(u"SN").text, u"New Session (Ctrl+Shift+N)");
  EXPECT_EQ(Entry(u"OA").text, u"Save Option File As...");
  EXPECT_EQ(Entry(u"HA").text, u"About Quorvel");
  EXPECT_EQ(Entry(u"GB").text, u"Back (Alt+Left Arrow)");
  SetShortcut(u"OA", true, true, 0x41);
  EXPECT_EQ(Entry(u"OA").text, u"Save Option File As... (Ctrl+Shift+A)");
  // OA has no default, so restoring it leaves no shortcut at all.
  shortcuts_.RestoreDefault(Code(u"OA"));
  toolbar_.UpdateTooltip(Code(u"OA"));
  EXPECT_EQ(Entry(u"OA").text, u"Save Option File As...");
  // The letter A alone is refused, which takes SN's default away instead of keeping it.
  SetShortcut(u"SN", false, false, 0x41);  // refused: none
  EXPECT_EQ(Entry(u"SN").text, u"New Session");
}

// OA has no shortcut, so its cases show the cutting and trimming alone; PS adds " (Ctrl+G)" after
// the cut. "x(y" loses the "(" and what follows, then the "x", which leaves only the shortcut
// part.
TEST(ToolbarTooltip, UpdateCutsAtTheFirstParenthesisAndTrimsEachLine) {
  cntAcceleratorList shortcuts;
  shortcuts.LoadDefaults(qvsettings::SettingsTree());
  const struct {
    const char16_t* caption;
    const char16_t* code;
    const char16_t* updated;
  } cases[] = {
      {u"Save (old)", u"OA", u"Save"},
      {u"(all of it)", u"OA", u""},
      {u"Save  (old)", u"OA", u"Save "},  // only the one character before "(" goes
      {u"  Two\n   lines\r  here", u"OA", u"Two\nlines\rhere"},
      {u"Inner  blanks stay", u"OA", u"Inner  blanks stay"},
      {u"A (b) (c)", u"OA", u"A"},
      {u"Process", u"PS", u"Process (Ctrl+G)"},
      {u"x(y", u"PS", u" (Ctrl+G)"},  // the character before "(" goes whatever it is
  };
  // A new toolbar for each case keeps FindEntry from meeting a button of an earlier one, since the
  // codes repeat.
  for (const auto& c : cases) {
    cntContainerToolbar toolbar(shortcuts);
    toolbar.AddButton(Code(c.code), c.caption);
    toolbar.UpdateTooltip(Code(c.code));
    EXPECT_EQ(toolbar.FindEntry(Code(c.code))->text, c.updated) << qvtext::Utf16ToUtf8(c.caption);
  }
}

// The match is case-sensitive and goes by toolbar order: "New" reaches SN before ON, and the empty
// text, a prefix of everything, reaches GB. "About Quorvel (" fails because HA has no shortcut and
// so no parenthesis in its tooltip.
TEST_F(ToolbarTest, ClickButtonFindsTheFirstTooltipThatBeginsWithTheText) {
  const struct {
    const char16_t* text;
    cntContainerToolbar::Click result;
    std::vector<cntActionCode> posted;
  } cases[] = {
      {u"New", cntContainerToolbar::Click::kPosted, {Code(u"SN")}},
      {u"new", cntContainerToolbar::Click::kNotFound, {}},
      {u"", cntContainerToolbar::Click::kPosted, {Code(u"GB")}},
      {u"Process", cntContainerToolbar::Click::kPosted, {Code(u"PS")}},
      {u"Process All", cntContainerToolbar::Click::kPosted, {Code(u"PA")}},
      {u"About Quorvel (", cntContainerToolbar::Click::kNotFound, {}},
  };
  for (const auto& c : cases) {
    posted_.clear();
    EXPECT_EQ(toolbar_.ClickButton(c.text), c.result) << qvtext::Utf16ToUtf8(c.text);
    EXPECT_EQ(posted_, c.posted);
  }
  drawn_.clear();
  EXPECT_TRUE(toolbar_.Enable(Code(u"PS"), false));
  EXPECT_EQ(drawn_, std::vector<cntActionCode>{Code(u"PS")});
  EXPECT_EQ(Row(u"PS"), 4);
  posted_.clear();
  // The first match decides even when it is disabled: the search does not go on to PA, whose
  // "Process All" also begins with the text.
  EXPECT_EQ(toolbar_.ClickButton(u"Process"), cntContainerToolbar::Click::kDisabled);
  EXPECT_TRUE(posted_.empty());
  drawn_.clear();
  EXPECT_TRUE(toolbar_.Enable(Code(u"PS"), false));  // no change: nothing drawn
  EXPECT_TRUE(drawn_.empty());
  // False means that no button has this action; a call that changes nothing still gives true, as
  // just above.
  EXPECT_FALSE(toolbar_.Enable(Code(u"SC"), false));
}

// Follows one pointer through hover, press, drag, release and leave. The button that is hot when
// the mouse goes up is the one that fires, so the steps depend on the state the earlier ones left.
TEST_F(ToolbarTest, MouseStepsMoveTheLookAndFireTheHotButton) {
  Hover(u"SN");
  EXPECT_TRUE(toolbar_.LeaveTracking());
  EXPECT_EQ(Row(u"SN"), 1);
  EXPECT_EQ(drawn_, std::vector<cntActionCode>{Code(u"SN")});
  toolbar_.LeftButtonDown();
  EXPECT_EQ(Row(u"SN"), 3);
  // Held over SL: the hot entry does not follow; the release fires SN.
  const cntToolbarRect sl = Entry(u"SL").rect;
  toolbar_.MouseMove(sl.left + 5, 10, true);
  EXPECT_EQ(Row(u"SL"), 0);
  toolbar_.LeftButtonUp();
  EXPECT_EQ(posted_, std::vector<cntActionCode>{Code(u"SN")});
  // SN is still the hot entry after the release, so it goes back to the hot look, not to normal.
  EXPECT_EQ(Row(u"SN"), 1);
  // Moving on to SL takes SN's look away and gives it to SL.
  drawn_.clear();
  toolbar_.MouseMove(sl.left + 5, 10, false);
  EXPECT_EQ(Row(u"SN"), 0);
  EXPECT_EQ(Row(u"SL"), 1);
  // The old button is drawn before the new one; the comparison depends on that order.
  EXPECT_EQ(drawn_, (std::vector<cntActionCode>{Code(u"SN"), Code(u"SL")}));
  // Pressed, then out of the toolbar: look gone at once; the release fires nothing.
  toolbar_.LeftButtonDown();
  toolbar_.MouseLeave();
  EXPECT_FALSE(toolbar_.LeaveTracking());
  EXPECT_EQ(Row(u"SL"), 0);
  EXPECT_EQ(toolbar_.HotEntry(), nullptr);
  toolbar_.LeftButtonUp();
  // The one entry is SN from the first release; leaving cleared the hot entry, so this release had
  // nothing to fire.
  EXPECT_EQ(posted_.size(), 1u);
}

TEST_F(ToolbarTest, DisabledButtonsAndSeparatorsBecomeHotWithoutALookAndFireNothing) {
  toolbar_.Enable(Code(u"PS"), false);
  // Disabling PS has already drawn it once; clearing the list lets the check below prove that
  // hovering draws nothing.
  drawn_.clear();
  Hover(u"PS");
  // Compares addresses: the hot entry has to be the toolbar's own entry, not an equal copy.
  EXPECT_EQ(toolbar_.HotEntry(), &Entry(u"PS"));
  EXPECT_EQ(Row(u"PS"), 4);
  EXPECT_TRUE(drawn_.empty());
  toolbar_.LeftButtonDown();
  toolbar_.LeftButtonUp();
  EXPECT_TRUE(posted_.empty());
  EXPECT_EQ(Row(u"PS"), 4);
  // The first separator spans 60 to 70, so 65 lies in it.
  toolbar_.MouseMove(65, 10, false);  // a separator
  ASSERT_NE(toolbar_.HotEntry(), nullptr);
  EXPECT_TRUE(toolbar_.HotEntry()->IsSeparator());
  toolbar_.LeftButtonDown();
  toolbar_.LeftButtonUp();
  EXPECT_TRUE(posted_.empty());
  // Enabled again while hot: drawn normal, the next move over it lights it.
  toolbar_.Enable(Code(u"PS"), true);
  Hover(u"PS");
  EXPECT_EQ(Row(u"PS"), 1);
  // 700 is past the last cell, which ends at 610. Moving there clears the hot entry just as
  // leaving the toolbar does.
  toolbar_.MouseMove(700, 10, false);  // the background
  EXPECT_EQ(toolbar_.HotEntry(), nullptr);
  EXPECT_EQ(Row(u"PS"), 0);
}

}  // namespace
