#pragma once
// The settings file's text form: how a settings tree is written to and read
// from bytes. The format is described in settings_text.cpp.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "compat/settings/settings_tree.h"

namespace qvsettings {

std::string WriteSettingsText(const SettingsTree& tree);

struct SettingsTextError {
  std::size_t line = 0;  // 1-based; the line after the last one for a missing end
  std::string reason;
};

// The tree, or nothing with `error` filled when the text is malformed or cut short.
std::optional<SettingsTree> ReadSettingsText(std::string_view text, SettingsTextError* error = nullptr);

}  // namespace qvsettings
