/*
 * Checks the text rules, the lookup by visible text and the greying of commands by a page, all on
 * plain specs without GTK. The first two tests run tables of texts with their expected forms. The
 * others build item lists whose ids show which entry was found or greyed.
 */
#include "controls/common/menu_items.h"

#include <gtest/gtest.h>

#include "compat/text/unicode.h"

namespace {

using qvctl::MenuItemSpec;

TEST(MenuText, AmpersandsBecomeGtkMnemonics) {
  const struct {
    const char16_t* text;
    const char16_t* mnemonic;
  } cases[] = {
      {u"&Open", u"_Open"},
      {u"Save &As...", u"Save _As..."},
      {u"Fish && Chips", u"Fish & Chips"},
      {u"snake_case", u"snake__case"},
      {u"&&&x", u"&_x"},
      {u"End&", u"End"},
      {u"", u""},
      {u"&Close", u"_Close"},
  };
  // The source text is printed on failure, since the table rows have no names.
  for (const auto& c : cases) EXPECT_EQ(qvctl::MnemonicText(c.text), c.mnemonic) << qvtext::Utf16ToUtf8(c.text);
}

TEST(MenuText, VisibleTextDropsEveryAmpersandAndTheShortcut) {
  const struct {
    const char16_t* text;
    const char16_t* visible;
    const char16_t* shortcut;
  } cases[] = {
      {u"&Open\tCtrl+O", u"Open", u"Ctrl+O"},
      {u"Undo\tCtrl+Z", u"Undo", u"Ctrl+Z"},
      {u"Fish && Chips", u"Fish  Chips", u""},
      {u"a\tb\tc", u"a", u"b\tc"},
      {u"\tF5", u"", u"F5"},
      {u"Plain", u"Plain", u""},
  };
  // For "a\tb\tc" only the first tab splits, so the shortcut keeps the second one.
  for (const auto& c : cases) {
    EXPECT_EQ(qvctl::VisibleMenuText(c.text), c.visible) << qvtext::Utf16ToUtf8(c.text);
    EXPECT_EQ(qvctl::SplitMenuText(c.text).shortcut, c.shortcut) << qvtext::Utf16ToUtf8(c.text);
  }
}

TEST(MenuText, AHookFindsTheLowerOfEqualItemsByWhatTheUserSees) {
  // The two "Twin" entries differ in ampersand and shortcut but look the same to a user; ids 12
  // and 13 tell them apart.
  const MenuItemSpec items[] = {
      {u"&Open\tCtrl+O", 10}, {u"", 11, true}, {u"Twin", 12},
      {u"Tw&in\tF2", 13},     {u"Last", 14},   {u"Grey", 15, false, false},
  };
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(items, u"Open"), 0u);
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(items, u"&Open"), std::nullopt);
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(items, u"Open\tCtrl+O"), std::nullopt);
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(items, u"open"), std::nullopt);  // exact case
  // Index 3 is the lower twin, whose "Tw&in\tF2" is reduced to "Twin".
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(items, u"Twin"), 3u);
  EXPECT_EQ(qvctl::FindMenuItemByVisibleText(items, u""), std::nullopt);  // a separator is no item to find

  // Stays -1 through the disabled and the missing command, because only kFound writes it.
  std::int32_t id = -1;
  EXPECT_EQ(qvctl::FindMenuCommand(items, u"Grey", &id), qvctl::MenuHit::kDisabled);
  EXPECT_EQ(qvctl::FindMenuCommand(items, u"Gone", &id), qvctl::MenuHit::kNotFound);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(qvctl::FindMenuCommand(items, u"Twin", &id), qvctl::MenuHit::kFound);
  EXPECT_EQ(id, 13);
}

TEST(PageGreyedCommands, GreyWithTheirReasonUntilEnabledWhenTheControlsOwnStateReturns) {
  // Holds a usable item, a separator with id 0, and one item the control itself has greyed.
  std::vector<MenuItemSpec> items = {{u"Open", 10}, {u"", 0, true}, {u"Save", 11}, {u"Grey", 12, false, false}};
  qvctl::PageGreyedCommands greyed;
  greyed.Set(11, false, u"Nothing to save.");
  greyed.Set(12, false, u"Not here.");
  // Matches the separator's id on purpose: ApplyTo must pass over it and leave its reason empty.
  greyed.Set(0, false, u"A separator is no command.");
  // ApplyTo changes specs in place, so it works on a copy and `items` keeps the control's own
  // state.
  std::vector<MenuItemSpec> shown = items;
  greyed.ApplyTo(shown);
  EXPECT_TRUE(shown[0].sensitive);
  EXPECT_TRUE(shown[1].whyGreyed.empty());
  EXPECT_FALSE(shown[2].sensitive);
  EXPECT_EQ(shown[2].whyGreyed, u"Nothing to save.");
  // The control had greyed this item already without a reason; the page adds its own.
  EXPECT_EQ(shown[3].whyGreyed, u"Not here.");
  std::int32_t id = 0;
  EXPECT_EQ(qvctl::FindMenuCommand(shown, u"Save", &id), qvctl::MenuHit::kDisabled);

  // Enabled again, each item is as the control made it: the page offers
  // nothing the control greys.
  greyed.Set(11, true, u"");
  greyed.Set(12, true, u"");
  // Starts from a fresh copy because ApplyTo only greys and never restores an item greyed before.
  shown = items;
  greyed.ApplyTo(shown);
  EXPECT_TRUE(shown[2].sensitive);
  EXPECT_FALSE(shown[3].sensitive);
  EXPECT_TRUE(shown[2].whyGreyed.empty() && shown[3].whyGreyed.empty());
}

}  // namespace
