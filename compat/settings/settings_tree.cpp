/*
 * Finds, adds and removes keys and values in a tree whose nodes hold their children by value in
 * vectors. SettingsTree's methods split the whole path first and then walk down from the root, one
 * SettingsKey lookup per part, so a malformed path changes nothing. New entries go at the end,
 * which keeps them in the order they were added. A pointer to a key or value may go stale once its
 * parent gains or loses an entry.
 */
#include "compat/settings/settings_tree.h"

#include <algorithm>
#include <utility>

#include "compat/text/unicode.h"

namespace qvsettings {
namespace {

// A linear search that gives the end iterator when nothing matches. SubkeyOrAdd and SetValue
// search before they append, so a key never gets two entries whose names differ only in ASCII
// case.
template <class Range>
auto FindNamed(Range& range, std::u16string_view name, auto nameOf) {
  return std::find_if(range.begin(), range.end(),
                      [&](const auto& item) { return qvtext::EqualsIgnoreAsciiCase(nameOf(item), name); });
}

const std::u16string& KeyName(const SettingsKey& key) { return key.Name(); }
const std::u16string& ValueName(const NamedValue& value) { return value.name; }

}  // namespace

const SettingsKey* SettingsKey::FindSubkey(std::u16string_view name) const {
  auto it = FindNamed(subkeys_, name, KeyName);
  return it == subkeys_.end() ? nullptr : &*it;
}

SettingsKey* SettingsKey::FindSubkey(std::u16string_view name) {
  // Without as_const this overload would call itself without end.
  return const_cast<SettingsKey*>(std::as_const(*this).FindSubkey(name));
}

SettingsKey& SettingsKey::SubkeyOrAdd(std::u16string_view name) {
  if (SettingsKey* existing = FindSubkey(name)) return *existing;
  // Named in place: GCC 12 takes a string moved into the new element for
  // one that may be read uninitialised.
  subkeys_.emplace_back();
  SettingsKey& added = subkeys_.back();
  added.name_ = name;
  return added;
}

bool SettingsKey::RemoveSubkey(std::u16string_view name) {
  auto it = FindNamed(subkeys_, name, KeyName);
  if (it == subkeys_.end()) return false;
  subkeys_.erase(it);
  return true;
}

const ValueData* SettingsKey::FindValue(std::u16string_view name) const {
  auto it = FindNamed(values_, name, ValueName);
  return it == values_.end() ? nullptr : &it->data;
}

void SettingsKey::SetValue(std::u16string_view name, ValueData data) {
  auto it = FindNamed(values_, name, ValueName);
  // The new data may be of another type than the old, since the whole variant is replaced.
  if (it != values_.end()) it->data = std::move(data);
  else
    values_.push_back({std::u16string(name), std::move(data)});
}

bool SettingsKey::RemoveValue(std::u16string_view name) {
  auto it = FindNamed(values_, name, ValueName);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

bool IsValidKeyName(std::u16string_view name) { return !name.empty() && name.find(u'\\') == name.npos; }

// The parts are views into `path`, so its text must outlive them.
std::optional<std::vector<std::u16string_view>> SplitKeyPath(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  if (path.empty()) return parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(u'\\', start);
    const std::u16string_view part = path.substr(start, end == path.npos ? path.npos : end - start);
    // Checked before the push, so part 512 is taken and part 513 refused. For "A\" the second
    // round starts at the end of the path and finds an empty part.
    if (part.empty() || parts.size() == kMaxKeyDepth) return std::nullopt;
    parts.push_back(part);
    if (end == path.npos) return parts;
    start = end + 1;
  }
}

const SettingsKey* SettingsTree::FindKey(std::u16string_view path) const {
  auto parts = SplitKeyPath(path);
  if (!parts) return nullptr;
  const SettingsKey* key = &root_;
  for (std::u16string_view part : *parts) {
    key = key->FindSubkey(part);
    if (!key) return nullptr;
  }
  return key;
}

SettingsKey* SettingsTree::CreateKey(std::u16string_view path) {
  auto parts = SplitKeyPath(path);
  if (!parts) return nullptr;
  SettingsKey* key = &root_;
  // Adding a subkey may move its siblings but not the key it is added to, so `key` holds good at
  // each step down.
  for (std::u16string_view part : *parts) key = &key->SubkeyOrAdd(part);
  return key;
}

bool SettingsTree::DeleteKey(std::u16string_view path) {
  auto parts = SplitKeyPath(path);
  // The root has no parent to be removed from, and back() needs at least one part.
  if (!parts || parts->empty()) return false;
  const std::u16string_view leaf = parts->back();
  // `leaf` still points into `path` after this. For "A\B\C" the walk ends at "A\B", which then
  // drops C.
  parts->pop_back();
  SettingsKey* parent = &root_;
  for (std::u16string_view part : *parts) {
    parent = parent->FindSubkey(part);
    if (!parent) return false;
  }
  return parent->RemoveSubkey(leaf);
}

const ValueData* SettingsTree::FindValue(std::u16string_view key, std::u16string_view name) const {
  const SettingsKey* found = FindKey(key);
  return found ? found->FindValue(name) : nullptr;
}

std::optional<std::u16string> SettingsTree::FindString(std::u16string_view key, std::u16string_view name) const {
  const ValueData* data = FindValue(key, name);
  const auto* text = data ? std::get_if<std::u16string>(data) : nullptr;
  if (!text) return std::nullopt;
  return *text;
}

std::optional<std::int64_t> SettingsTree::FindInteger(std::u16string_view key, std::u16string_view name) const {
  const ValueData* data = FindValue(key, name);
  if (!data) return std::nullopt;
  // An int32 is widened to 64 bits; a string of digits is not converted.
  if (const auto* i32 = std::get_if<std::int32_t>(data)) return *i32;
  if (const auto* i64 = std::get_if<std::int64_t>(data)) return *i64;
  return std::nullopt;
}

}  // namespace qvsettings
