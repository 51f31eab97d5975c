/*
 * Keeps the completion names in one vector sorted by type, so that a type and the longer types
 * beginning with it stand side by side. New entries, split lines and states moved by a rename
 * enter through the same sorted insert. Deleting or renaming a parameter carries its state entries
 * along, because their type holds the parameter's name.
 */
#include "controls/macropad/qveNameStore.h"

#include <algorithm>

namespace qvemacropad {
namespace {

constexpr std::u16string_view kState = u"STATE:";

// The substr clamps to the text's length, so a text shorter than the prefix is simply unequal, and
// an empty prefix fits every text.
bool BeginsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

void qveNameStore::Add(std::u16string_view type, std::u16string_view name) {
  // After every entry of the same type: insertion order within a type.
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), type,
                                   [](std::u16string_view t, const NameEntry& e) { return t < e.type; });
  entries_.insert(at, NameEntry{std::u16string(type), std::u16string(name)});
}

bool qveNameStore::AddLine(std::u16string_view line) {
  const std::size_t cr = line.find(u'\r');
  if (cr == std::u16string_view::npos) return false;
  Add(line.substr(0, cr), line.substr(cr + 1));
  return true;
}

std::vector<NameEntry>::iterator qveNameStore::FindFirst(std::u16string_view type, std::u16string_view name) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [&](const NameEntry& e) { return BeginsWith(e.type, type) && e.name == name; });
}

void qveNameStore::Delete(std::u16string_view type, std::u16string_view name) {
  // The type is a prefix here: PARAM also finds a PARAM:WRITE entry, but a plain PARAM entry of
  // the same name sorts earlier and goes first.
  if (auto it = FindFirst(type, name); it != entries_.end()) entries_.erase(it);
  if (type == u"PARAM") {
    const std::u16string states = std::u16string(kState) + std::u16string(name);
    std::erase_if(entries_, [&](const NameEntry& e) { return e.type == states; });
  }
}

void qveNameStore::Rename(std::u16string_view type, std::u16string_view oldName, std::u16string_view newName) {
  if (auto it = FindFirst(type, oldName); it != entries_.end()) it->name = newName;
  if (!BeginsWith(type, u"PARAM") || oldName == newName) return;
  const std::u16string from = std::u16string(kState) + std::u16string(oldName);
  // Names are collected first because Add inserts into entries_, which must not happen while
  // erase_if walks it.
  std::vector<std::u16string> moved;
  std::erase_if(entries_, [&](const NameEntry& e) {
    if (e.type != from) return false;
    moved.push_back(e.name);
    return true;
  });
  const std::u16string to = std::u16string(kState) + std::u16string(newName);
  for (const auto& name : moved) Add(to, name);
}

std::vector<std::u16string> qveNameStore::NamesOf(std::u16string_view typePrefix) const {
  std::vector<std::u16string> names;
  for (const auto& e : entries_)
    if (BeginsWith(e.type, typePrefix)) names.push_back(e.name);
  return names;
}

bool qveNameStore::HasType(std::u16string_view type) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const NameEntry& e) { return e.type == type; });
}

}  // namespace qvemacropad
