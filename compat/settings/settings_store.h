#pragma once
// The per-user settings store that stands in for the registry: one file of
// keys and typed values, shared by every program of the user. Reads see the
// file as it is; every change locks the file, reads it again, changes it and
// replaces it whole, so that concurrent processes do not lose each other's
// writes and a crash never leaves a half-written store.
//
// A damaged or unreadable file reads as empty and is reported once through
// ShowNotice. Before a change replaces a damaged file, the file is kept as
// "<file>.damaged" (then ".damaged.2", ...); a file that cannot be read at
// all is never replaced, and changes fail with STG_E_READFAULT.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compat/object/hresult.h"
#include "compat/settings/settings_tree.h"

namespace qvsettings {

// $QUORVEL_CONFIG_HOME/settings, else $XDG_CONFIG_HOME/quorvel/settings, else
// $HOME/.config/quorvel/settings; empty when none of them is set.
std::filesystem::path UserSettingsFile();

struct KeyContents {
  std::vector<std::u16string> subkeys;
  std::vector<NamedValue> values;
};

class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}
  // The user's store, at UserSettingsFile() as the environment names it now.
  static SettingsStore User() { return SettingsStore(UserSettingsFile()); }

  const std::filesystem::path& File() const { return file_; }

  // Key paths use '\' between names ("Software\Orvanta\Quorvel"); the empty
  // path is the root, and an empty value name the key's default value.
  // Reads give nothing for a missing key or value, or one of another type.
  std::optional<std::u16string> ReadString(std::u16string_view key, std::u16string_view name) const;
  // Either integer type.
  std::optional<std::int64_t> ReadInteger(std::u16string_view key, std::u16string_view name) const;
  bool KeyExists(std::u16string_view key) const;
  std::optional<KeyContents> List(std::u16string_view key) const;
  // The whole store as it is now (empty when missing, damaged or unreadable).
  SettingsTree Load() const;

  // Writes create the key and its parents. E_INVALIDARG for a malformed key
  // path; S_FALSE from a delete that found nothing.
  qvcom::HRESULT WriteString(std::u16string_view key, std::u16string_view name, std::u16string_view value);
  qvcom::HRESULT WriteInt32(std::u16string_view key, std::u16string_view name, std::int32_t value);
  qvcom::HRESULT WriteInt64(std::u16string_view key, std::u16string_view name, std::int64_t value);
  qvcom::HRESULT DeleteValue(std::u16string_view key, std::u16string_view name);
  // Removes the key with all its values and subkeys.
  qvcom::HRESULT DeleteKey(std::u16string_view key);

  // Several changes as one: `change` edits the tree as read under the lock.
  // It returns S_OK to store the result, S_FALSE when it changed nothing, or
  // a failure, which leaves the file as it was and is returned.
  qvcom::HRESULT Update(const std::function<qvcom::HRESULT(SettingsTree&)>& change);

 private:
  qvcom::HRESULT WriteValue(std::u16string_view key, std::u16string_view name, ValueData data);

  std::filesystem::path file_;
};

}  // namespace qvsettings
