#pragma once
// The shortcut table: each action's current shortcut, the index from a
// shortcut to the action it fires, and the built-in defaults. Filled at
// start with 24 defaults and the user's overrides from the settings store
// (values under Software\Orvanta\Quorvel\Container named by the action
// code, each a 32-bit packed shortcut). Changes live in memory only.
#include <map>
#include <string>

#include "shell/core/cntActionCode.h"
#include "shell/core/cntShortcutKey.h"

namespace qvsettings {
class SettingsTree;
}

inline constexpr char16_t kContainerKey[] = u"Software\\Orvanta\\Quorvel\\Container";

class cntAcceleratorList {
 public:
  // Enters the defaults, then the overrides found in the user's store.
  void LoadDefaults();
  // The same, with overrides from a store's contents (tests).
  void LoadDefaults(const qvsettings::SettingsTree& store);

  // Makes `shortcut` (normalised) the action's shortcut; the key index then
  // leads from it to this action. The old shortcut's index entry goes only
  // when it still leads to this action.
  void SetShortcut(cntActionCode action, const cntShortcutKey& shortcut);
  // The built-in default again, or none when the action has no default.
  void RestoreDefault(cntActionCode action);
  std::u16string GetShortcutText(cntActionCode action) const;
  std::uint32_t GetPackedShortcut(cntActionCode action) const;
  // The action a shortcut fires; 0 when none.
  cntActionCode FindAction(const cntShortcutKey& shortcut) const;

 private:
  void ApplyOverride(const qvsettings::SettingsTree& store, cntActionCode action);

  std::map<cntActionCode, cntShortcutKey> current_;
  std::map<cntShortcutKey, cntActionCode> keyIndex_;
  std::map<cntActionCode, cntShortcutKey> defaults_;
};
