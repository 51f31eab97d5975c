#pragma once
// The settings store's data in memory: a tree of keys, each holding named
// values and subkeys. Key and value names match without regard to ASCII case,
// as registry names do, but keep the spelling they were first written with.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qvsettings {

enum class ValueType { kString, kInt32, kInt64 };

// The alternatives are in ValueType order.
using ValueData = std::variant<std::u16string, std::int32_t, std::int64_t>;

inline ValueType TypeOf(const ValueData& data) { return static_cast<ValueType>(data.index()); }

struct NamedValue {
  std::u16string name;  // empty: the key's default value
  ValueData data;
};

class SettingsKey {
 public:
  explicit SettingsKey(std::u16string name = {}) : name_(std::move(name)) {}

  const std::u16string& Name() const { return name_; }
  const std::vector<SettingsKey>& Subkeys() const { return subkeys_; }
  const std::vector<NamedValue>& Values() const { return values_; }

  const SettingsKey* FindSubkey(std::u16string_view name) const;
  SettingsKey* FindSubkey(std::u16string_view name);
  // The subkey of that name, added when missing. The name must be valid (IsValidKeyName).
  SettingsKey& SubkeyOrAdd(std::u16string_view name);
  bool RemoveSubkey(std::u16string_view name);

  const ValueData* FindValue(std::u16string_view name) const;
  // Replaces the data of an existing value (keeping its spelling) or adds one.
  void SetValue(std::u16string_view name, ValueData data);
  bool RemoveValue(std::u16string_view name);

 private:
  std::u16string name_;
  std::vector<SettingsKey> subkeys_;
  std::vector<NamedValue> values_;
};

// A key name is not empty and holds no backslash.
bool IsValidKeyName(std::u16string_view name);

// Keys nest at most this deep, as in the registry; deeper ones would only
// come from a damaged file, and walking them could exhaust the stack.
inline constexpr std::size_t kMaxKeyDepth = 512;

// Splits a key path such as "Software\Orvanta\Quorvel" at its backslashes.
// The empty path is the root (no parts); nothing when a part is empty or
// there are more than kMaxKeyDepth parts.
std::optional<std::vector<std::u16string_view>> SplitKeyPath(std::u16string_view path);

class SettingsTree {
 public:
  const SettingsKey& Root() const { return root_; }
  SettingsKey& Root() { return root_; }

  // Null when the key is missing or the path is malformed.
  const SettingsKey* FindKey(std::u16string_view path) const;
  // The key, created with its missing parents; null when the path is malformed.
  SettingsKey* CreateKey(std::u16string_view path);
  // Removes a key with everything below it; false when it is missing. The root stays.
  bool DeleteKey(std::u16string_view path);

  const ValueData* FindValue(std::u16string_view key, std::u16string_view name) const;
  // Typed reads: nothing for a missing value or one of another type.
  std::optional<std::u16string> FindString(std::u16string_view key, std::u16string_view name) const;
  std::optional<std::int64_t> FindInteger(std::u16string_view key, std::u16string_view name) const;  // either width

 private:
  SettingsKey root_;
};

}  // namespace qvsettings
