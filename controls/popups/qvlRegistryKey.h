#pragma once
// The registry key texts of RegGetValue and RegSetValue in the settings
// store: the third and fourth characters choose the root ("CU" the user's
// store, "CR" its Software\Classes), the text after the first backslash is
// the key under it. "LM" and "CC" (machine-wide) do not exist here.
#include <optional>
#include <string>
#include <string_view>

// The key's path in the user's store; nothing for another root, a text
// shorter than four characters or one without a backslash.
std::optional<std::u16string> SettingsPathOfRegistryKey(std::u16string_view key);
