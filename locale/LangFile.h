#pragma once
// One translation file: a small subset of the gettext PO form. Each
// "msgid" line with a quoted English text starts an entry; the next "msgstr"
// line gives its translation, optionally followed by a variant number. A text
// with several translations has several msgid/msgstr pairs with different
// variant numbers. Everything else (comments, continuation lines, other
// keywords) is ignored, and quoted texts are taken as they stand, without
// unescaping. Files are UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct LangFileEntry {
  std::int32_t variant = 0;
  std::u16string msgid;
  std::u16string msgstr;
  friend bool operator==(const LangFileEntry&, const LangFileEntry&) = default;
};

class LangFile {
 public:
  // Reads `file` for the module and prefix it was registered for. A missing
  // or unreadable file leaves the old entries (unused while not loaded); a
  // readable one replaces them. True when the file holds at least one entry.
  bool Load(const std::string& file, std::int32_t moduleId, const std::string& prefix);
  // Keeps the entries but stops translating with them.
  void MarkUnloaded() { loaded_ = false; }

  // The translation of `msgid` for `variant`: the first non-empty one with
  // that variant, else the last non-empty one of variant 0, else the last
  // non-empty one of any variant (a single entry translates whatever the
  // variant). Null when the file is not loaded or has no translation.
  const std::u16string* Translate(const std::u16string& msgid, std::int32_t variant) const;

  // The entries of a PO text, in file order.
  static std::vector<LangFileEntry> ReadEntries(std::string_view text);

  bool IsLoaded() const { return loaded_; }
  const std::string& FileName() const { return fileName_; }
  std::int32_t ModuleId() const { return moduleId_; }
  const std::string& Prefix() const { return prefix_; }
  const std::vector<LangFileEntry>& Entries() const { return entries_; }

 private:
  void IndexEntries();

  bool loaded_ = false;
  std::string fileName_;
  std::vector<LangFileEntry> entries_;
  // Each msgid's entries in file order.
  std::unordered_map<std::u16string, std::vector<std::uint32_t>> entriesOf_;
  std::int32_t moduleId_ = 0;
  std::string prefix_;
};
