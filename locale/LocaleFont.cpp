/*
 * Cuts face names to the size clients can hold and reads the user's menu font from the settings,
 * with a fixed default.
 */
#include "locale/LocaleFont.h"

#include "compat/settings/settings_store.h"
#include "compat/text/unicode.h"

void LocaleFont::SetFaceName(std::string_view name) {
  // At most 31 bytes are kept. If a two-byte character occupies bytes 30 and 31, byte 31 is a
  // continuation byte, so the cut moves back to 30 and drops the whole character.
  std::size_t length = name.size() < kFaceNameSize ? name.size() : kFaceNameSize - 1;
  // Back off over continuation bytes so that no character is split.
  if (length < name.size())
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  faceName.assign(name.substr(0, length));
}

LocaleFont LocaleFont::UserDefault() {
  LocaleFont font;
  const auto stored = qvsettings::SettingsStore::User().ReadString(kSettingsKey, kFaceNameValue);
  font.SetFaceName(stored && !stored->empty() ? qvtext::Utf16ToUtf8(*stored) : std::string(kDefaultFaceName));
  return font;
}
