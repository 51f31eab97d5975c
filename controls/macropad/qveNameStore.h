#pragma once
// The names the page hands over for completion: (type, name) pairs ordered
// by type (code-unit order) and, within a type, by insertion; a pair may
// occur more than once. Types: "BLOCK" commands, "PARAM" parameters,
// "PARAM:WRITE" writable parameters, "STATE:" + parameter its states.
#include <string>
#include <string_view>
#include <vector>

namespace qvemacropad {

struct NameEntry {
  std::u16string type;
  std::u16string name;
  friend bool operator==(const NameEntry&, const NameEntry&) = default;
};

class qveNameStore {
 public:
  void Add(std::u16string_view type, std::u16string_view name);
  // Adds an element of the page's list: "type CR name", split at the first
  // carriage return; false (nothing added) without one.
  bool AddLine(std::u16string_view line);
  // Removes the first entry whose type begins with `type` and whose name
  // is `name`; for the type "PARAM" every "STATE:" + name entry too.
  void Delete(std::u16string_view type, std::u16string_view name);
  // Renames the first such entry; for a type beginning with "PARAM" the
  // states of the old name move to the new one.
  void Rename(std::u16string_view type, std::u16string_view oldName, std::u16string_view newName);
  void Clear() { entries_.clear(); }

  // The names of every entry whose type begins with `typePrefix`, in store order.
  std::vector<std::u16string> NamesOf(std::u16string_view typePrefix) const;
  bool HasType(std::u16string_view type) const;
  const std::vector<NameEntry>& Entries() const { return entries_; }

 private:
  std::vector<NameEntry>::iterator FindFirst(std::u16string_view type, std::u16string_view name);
  std::vector<NameEntry> entries_;
};

}  // namespace qvemacropad
