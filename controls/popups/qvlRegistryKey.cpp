/*
 * Turns a registry key text into a path in the user's settings store.
 */
#include "controls/popups/qvlRegistryKey.h"

std::optional<std::u16string> SettingsPathOfRegistryKey(std::u16string_view key) {
  const std::size_t backslash = key.find(u'\\');
  if (key.size() < 4 || backslash == std::u16string_view::npos) return std::nullopt;
  // "HKCU\Software\X" gives root "CU" and sub "Software\X"; the length check above guarantees both
  // letters.
  const std::u16string_view root = key.substr(2, 2);
  const std::u16string_view sub = key.substr(backslash + 1);
  if (root == u"CU") return std::u16string(sub);
  if (root == u"CR") return sub.empty() ? u"Software\\Classes" : u"Software\\Classes\\" + std::u16string(sub);
  return std::nullopt;
}
