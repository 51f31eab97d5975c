#pragma once
// The user-interface font the locale manager keeps for its clients: a
// character set and a face name of at most 31 bytes, the size of the face
// name field its clients were written for.
#include <cstdint>
#include <string>
#include <string_view>

struct LocaleFont {
  static constexpr std::size_t kFaceNameSize = 32;    // with the terminator
  static constexpr std::uint8_t kDefaultCharSet = 1;  // the system chooses
  static constexpr std::u16string_view kSettingsKey = u"Software\\Orvanta\\Quorvel";
  static constexpr std::u16string_view kFaceNameValue = u"MenuFont";
  static constexpr std::string_view kDefaultFaceName = "Sans";

  std::uint8_t charSet = kDefaultCharSet;
  std::string faceName;  // UTF-8

  // Stores a face name cut to the field, never inside a character.
  void SetFaceName(std::string_view name);

  // The user's font: the face name from the settings store ("MenuFont"
  // under Software\Orvanta\Quorvel), else a common sans-serif face.
  static LocaleFont UserDefault();
};
