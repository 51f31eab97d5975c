// Action codes, shortcut keys and the shortcut table.
#include <gtest/gtest.h>

#include "compat/settings/settings_tree.h"
#include "shell/core/cntAcceleratorList.h"

namespace {

TEST(ActionCode, PacksTheFirstTwoLetters) {
  const struct {
    const char16_t* code;
    cntActionCode packed;
  } cases[] = {{u"SN", 0x4E53}, {u"S", 0x53}, {u"SNX", 0x4E53}, {u"", 0}, {u"FE", ActionCode('F', 'E')}};
  for (const auto& c : cases) EXPECT_EQ(PackActionCode(c.code), c.packed) << c.packed;
}

cntShortcutKey Key(bool ctrl, bool shift, bool alt, std::uint32_t key) {
  cntShortcutKey k;
  k.Set(ctrl, shift, alt, key);
  return k;
}

TEST(ShortcutKey, ValidityTextAndPackedForm) {
  const struct {
    bool ctrl, shift, alt;
    std::uint32_t key;
    std::uint32_t packed;
    const char16_t* text;
  } cases[] = {
      {false, false, false, 0x41, 0, u""},  // a letter alone types it
      {false, true, false, 0x41, 0, u""},   // with Shift too
      {true, false, false, 0x41, 524, u"Ctrl+A"},
      {false, false, true, 0x31, 0x31 * 8 + 1, u"Alt+1"},
      {false, false, false, 0x70, 896, u"F1"},  // function keys stand alone
      {false, false, false, 0x7B, 0x7B * 8, u"F12"},
      {false, false, false, 0x20, 0, u""},  // Space alone
      {false, true, false, 0x20, 0x20 * 8 + 2, u"Shift+Spacebar"},
      {false, false, false, 0x2E, 0, u""},
      {false, false, false, 0x6C, 0x6C * 8, u""},  // the keypad separator is valid but has no name
      {false, false, false, 0x6B, 0, u""},         // Num + types a character
      {true, false, false, 0x0C, 100, u""},        // valid, no name
      {true, true, true, 0xDC, 0xDC * 8 + 7, u"Ctrl+Shift+Alt+\\"},
      {false, false, true, 0x73, 921, u"Alt+F4"},
      {false, false, false, 0x26, 304, u"Up Arrow"},
      {true, false, false, 0, 4, u""},  // a modifier without a key
  };
  for (const auto& c : cases) {
    const cntShortcutKey k = Key(c.ctrl, c.shift, c.alt, c.key);
    EXPECT_EQ(k.Pack(), c.packed) << std::hex << c.key;
    EXPECT_EQ(k.GetText(), c.text) << std::hex << c.key;
  }
}

// A store holding the override values given.
qvsettings::SettingsTree Overrides(std::initializer_list<std::pair<const char16_t*, qvsettings::ValueData>> values) {
  qvsettings::SettingsTree tree;
  qvsettings::SettingsKey* key = tree.CreateKey(kContainerKey);
  for (const auto& [name, data] : values) key->SetValue(name, data);
  return tree;
}

constexpr cntActionCode kSN = ActionCode('S', 'N'), kON = ActionCode('O', 'N'), kSA = ActionCode('S', 'A');

TEST(AcceleratorList, DefaultsWithoutOverrides) {
  cntAcceleratorList list;
  list.LoadDefaults(qvsettings::SettingsTree());
  EXPECT_EQ(list.GetShortcutText(kSN), u"Ctrl+Shift+N");
  EXPECT_EQ(list.GetShortcutText(kSA), u"");
  EXPECT_EQ(list.GetPackedShortcut(kSN), 630u);
  EXPECT_EQ(list.GetPackedShortcut(kSA), 0u);
  EXPECT_EQ(list.GetPackedShortcut(ActionCode('F', 'E')), 921u);
  EXPECT_EQ(list.GetShortcutText(ActionCode('G', 'B')), u"Alt+Left Arrow");
  EXPECT_EQ(list.FindAction(Key(true, false, false, 0x47)), ActionCode('P', 'S'));
  EXPECT_EQ(list.FindAction(Key(true, true, true, 0x47)), 0);
}

TEST(AcceleratorList, OverridesFromTheStore) {
  const struct {
    qvsettings::ValueData value;
    const char16_t* onText;
    cntActionCode ctrlN;  // what Ctrl+N fires then
  } cases[] = {
      {std::int32_t{620}, u"Ctrl+M", 0},                  // moved
      {std::int32_t{520}, u"Ctrl+N", kON},                // the letter A alone: refused, default stays
      {std::int32_t(0x80000000u | 620), u"Ctrl+N", kON},  // bit 31: none
      {std::int64_t{620}, u"Ctrl+N", kON},                // not a 32-bit value
      {std::u16string(u"620"), u"Ctrl+N", kON},
      {std::int32_t{0}, u"Ctrl+N", kON},  // cannot take the default away
  };
  for (const auto& c : cases) {
    cntAcceleratorList list;
    list.LoadDefaults(Overrides({{u"on", c.value}}));  // names match in any case
    EXPECT_EQ(list.GetShortcutText(kON), c.onText);
    EXPECT_EQ(list.FindAction(Key(true, false, false, 0x4E)), c.ctrlN);
  }
}

TEST(AcceleratorList, ChangedShortcutsAndTheirKeys) {
  cntAcceleratorList list;
  list.LoadDefaults(qvsettings::SettingsTree());
  const cntShortcutKey ctrlShiftN = Key(true, true, false, 0x4E);
  list.SetShortcut(kON, ctrlShiftN);
  EXPECT_EQ(list.GetShortcutText(kSN), u"Ctrl+Shift+N");
  EXPECT_EQ(list.GetShortcutText(kON), u"Ctrl+Shift+N");
  EXPECT_EQ(list.FindAction(ctrlShiftN), kON);
  EXPECT_EQ(list.FindAction(Key(true, false, false, 0x4E)), 0);
  // SN moves away: its old keys lead to ON, which still shows them, so they stay.
  list.SetShortcut(kSN, Key(true, false, false, 0x51));
  EXPECT_EQ(list.FindAction(ctrlShiftN), kON);
  EXPECT_EQ(list.FindAction(Key(true, false, false, 0x51)), kSN);
  list.RestoreDefault(kON);
  EXPECT_EQ(list.GetShortcutText(kON), u"Ctrl+N");
  EXPECT_EQ(list.FindAction(ctrlShiftN), 0);
  EXPECT_EQ(list.FindAction(Key(true, false, false, 0x4E)), kON);
  // An action without a default loses its shortcut.
  list.SetShortcut(kSA, Key(true, false, false, 0x4D));
  list.RestoreDefault(kSA);
  EXPECT_EQ(list.GetShortcutText(kSA), u"");
  EXPECT_EQ(list.FindAction(Key(true, false, false, 0x4D)), 0);
  // A refused combination removes the action's shortcut.
  list.SetShortcut(kON, Key(false, false, false, 0x41));
  EXPECT_EQ(list.GetShortcutText(kON), u"");
  EXPECT_EQ(list.GetPackedShortcut(kON), 0u);
  EXPECT_EQ(list.FindAction(Key(true, false, false, 0x4E)), 0);
}

}  // namespace
