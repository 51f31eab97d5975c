/*
 * Keeps the keys of each action and answers in both directions: current_ leads from action to
 * keys, keyIndex_ from keys to action. Loading sets the built-in shortcuts first and then lays the
 * stored overrides over them. Both maps change in SetShortcut alone, while defaults_ keeps the
 * built-in keys for RestoreDefault, untouched by overrides.
 */
#include "shell/core/cntAcceleratorList.h"

#include "compat/settings/settings_store.h"

namespace {

struct DefaultShortcut {
  char code[3];
  bool ctrl, shift, alt;
  std::uint32_t key;
};

// The flags are Ctrl, Shift, Alt: "SN" is Ctrl+Shift+N, 0x4E being the letter N. No two rows share
// a combination; with a duplicate, keyIndex_ would lead only to the later row's action.
constexpr DefaultShortcut kDefaults[] = {
    {"SN", true, true, false, 0x4E},   {"ON", true, false, false, 0x4E},  {"SL", true, true, false, 0x4F},
    {"OL", true, false, false, 0x4F},  {"SS", true, true, false, 0x53},   {"OS", true, false, false, 0x53},
    {"CL", true, true, false, 0x43},   {"EU", true, false, false, 0x5A},  {"ER", true, false, false, 0x59},
    {"ET", true, false, false, 0x58},  {"EC", true, false, false, 0x43},  {"EP", true, false, false, 0x56},
    {"ES", true, false, false, 0x41},  {"AI", false, false, false, 0x2D}, {"AB", true, false, false, 0x42},
    {"AT", true, false, false, 0x54},  {"GB", false, false, true, 0x25},  {"GF", false, false, true, 0x27},
    {"PS", true, false, false, 0x47},  {"PA", true, true, false, 0x47},   {"FE", false, false, true, 0x73},
    {"MU", false, false, false, 0x26}, {"MD", false, false, false, 0x28}, {"EF", true, true, false, 0x46},
};

// Holds every code of kDefaults and others without a built-in shortcut, such as "ED", which get
// keys here only from an override. If two overrides name the same keys, the later code in this
// list is the one FindAction returns.
constexpr const char* kOverridable[] = {
    "SN", "ON", "SL", "OL", "SS", "OS", "CL", "EU", "ER", "ET", "EC", "EP", "ED", "ES", "AI", "AB", "AT", "GB", "GF",
    "PS", "PA", "FE", "MU", "MD", "EF", "FO", "SA", "SF", "SC", "SP", "OA", "PD", "PW", "OC", "FP", "DT", "DB", "DA",
    "MR", "MS", "HT", "HA", "CF", "CU", "VM", "AC", "AP", "AG", "AF", "AA", "AS", "AD", "GH", "GT", "GI", "GS", "GO",
};

}  // namespace

void cntAcceleratorList::LoadDefaults() { LoadDefaults(qvsettings::SettingsStore::User().Load()); }

void cntAcceleratorList::LoadDefaults(const qvsettings::SettingsTree& store) {
  for (const DefaultShortcut& d : kDefaults) {
    cntShortcutKey k;
    k.Set(d.ctrl, d.shift, d.alt, d.key);
    const cntActionCode action = ActionCode(d.code[0], d.code[1]);
    SetShortcut(action, k);
    defaults_[action] = k;
  }
  // Runs after all defaults are set, so an override can also take over keys that another action
  // has by default.
  for (const char* code : kOverridable) ApplyOverride(store, ActionCode(code[0], code[1]));
}

void cntAcceleratorList::ApplyOverride(const qvsettings::SettingsTree& store, cntActionCode action) {
  const qvsettings::SettingsKey* key = store.FindKey(kContainerKey);
  if (!key) return;
  const qvsettings::ValueData* value = key->FindValue(UnpackActionCode(action));
  // Only a 32-bit value is an override; bit 31 set means none.
  if (!value || qvsettings::TypeOf(*value) != qvsettings::ValueType::kInt32) return;
  // Read as unsigned to test the top bit: a stored -1 becomes 0xFFFFFFFF and is ignored.
  const auto packed = static_cast<std::uint32_t>(std::get<std::int32_t>(*value));
  if (packed & 0x80000000u) return;
  cntShortcutKey k = cntShortcutKey::Unpack(packed);
  k.Normalize();
  if (k.IsEmpty()) return;  // an override cannot take a default away
  SetShortcut(action, k);
}

void cntAcceleratorList::SetShortcut(cntActionCode action, const cntShortcutKey& shortcut) {
  const auto it = current_.find(action);
  if (it == current_.end()) {
    current_.emplace(action, shortcut);
  } else {
    // Another action may have taken the old keys since; its entry stays.
    const auto old = keyIndex_.find(it->second);
    // Suppose "ON" has Ctrl+N and "OL" is then given Ctrl+N: the index now leads to "OL". When
    // "ON" moves to other keys, erasing Ctrl+N unchecked would cut off "OL".
    if (old != keyIndex_.end() && old->second == action) keyIndex_.erase(old);
    it->second = shortcut;
  }
  // The last action set to a combination owns it in the index.
  keyIndex_[shortcut] = action;
}

// Works in memory only; a stored override is not removed. An action without a default gets an
// empty shortcut but keeps its entry in current_.
void cntAcceleratorList::RestoreDefault(cntActionCode action) {
  const auto it = defaults_.find(action);
  SetShortcut(action, it == defaults_.end() ? cntShortcutKey() : it->second);
}

std::u16string cntAcceleratorList::GetShortcutText(cntActionCode action) const {
  const auto it = current_.find(action);
  if (it == current_.end()) return {};
  cntShortcutKey k = it->second;
  k.Normalize();
  return k.GetText();
}

std::uint32_t cntAcceleratorList::GetPackedShortcut(cntActionCode action) const {
  const auto it = current_.find(action);
  if (it == current_.end()) return 0;
  // Normalizes a copy, so the keys in current_ still match their entry in keyIndex_.
  cntShortcutKey k = it->second;
  k.Normalize();
  return k.Pack();
}

// Looks the keys up as passed, without normalizing them; 0 means that no action has them.
cntActionCode cntAcceleratorList::FindAction(const cntShortcutKey& shortcut) const {
  const auto it = keyIndex_.find(shortcut);
  return it == keyIndex_.end() ? 0 : it->second;
}
