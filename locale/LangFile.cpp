/*
 * Turns the text of a translation file into entries and answers lookups from them. Load reads the
 * whole file, ReadEntries cuts it into lines and pairs msgid with msgstr, and IndexEntries maps
 * each msgid to the positions of its entries. Translate works through that map, so the index has
 * to be rebuilt whenever the entries change. A loaded flag gates the lookups and lets old entries
 * stay in place unused.
 */
#include "locale/LangFile.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "locale/LangFileSearch.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// The name is a lowered copy, while the rest is a view into the text being read and is valid only
// as long as that text.
struct Keyword {
  std::string name;       // lower case
  std::string_view rest;  // what follows it on the line
};

// The first word of a line; nothing for a line without one or with nothing after it.
std::optional<Keyword> ReadKeyword(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != ',' && line[end] != '\r' && line[end] != '\n') ++end;
  // A word that reaches the end of the line is dropped, so the rest of a returned keyword is never
  // empty and starts with the character that ended the word.
  if (end == start || end == line.size()) return std::nullopt;
  Keyword keyword{std::string(line.substr(start, end - start)), line.substr(end)};
  for (char& c : keyword.name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return keyword;
}

struct Quoted {
  std::string_view text;   // between the first and the last double quote
  std::string_view after;  // after the last one
};

// Searching from both ends lets a text hold unescaped quotes: "say "hi"" 2 gives the text say "hi"
// and leaves 2 behind it. A line with a single quote finds the same position twice and yields
// nothing.
std::optional<Quoted> ReadQuoted(std::string_view rest) {
  const std::size_t first = rest.find('"');
  const std::size_t last = rest.rfind('"');
  if (first == std::string_view::npos || last == first) return std::nullopt;
  return Quoted{rest.substr(first + 1, last - first - 1), rest.substr(last + 1)};
}

// Clamps instead of truncating, so 3000000000 becomes 2147483647 and does not wrap to a negative
// variant.
std::int32_t ReadVariant(std::string_view after) {
  const std::int64_t n = qvtext::ParseIntPrefix(after);
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(n < lowest ? lowest : n > highest ? highest : n);
}

}  // namespace

std::vector<LangFileEntry> LangFile::ReadEntries(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  std::vector<LangFileEntry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a line end; npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);  // CRLF files read as LF files

    const auto keyword = ReadKeyword(line);
    if (!keyword) continue;
    if (keyword->name == "msgid") {
      if (const auto quoted = ReadQuoted(keyword->rest)) entries.push_back({0, qvtext::Utf8ToUtf16(quoted->text), {}});
    } else if (keyword->name == "msgstr") {
      // Gives the lines below an entry to write to, since back() on an empty vector is undefined.
      if (entries.empty()) entries.emplace_back();
      if (const auto quoted = ReadQuoted(keyword->rest)) {
        // Text and variant go to the latest entry, so a second msgstr under the same msgid
        // overwrites both.
        entries.back().msgstr = qvtext::Utf8ToUtf16(quoted->text);
        entries.back().variant = ReadVariant(quoted->after);
      }
    }
  }
  return entries;
}

bool LangFile::Load(const std::string& file, std::int32_t moduleId, const std::string& prefix) {
  // Set before anything can fail: after a failed load the module and prefix are the new ones,
  // while the file name and entries are still the old.
  moduleId_ = moduleId;
  prefix_ = prefix;
  loaded_ = false;
  // Tested before the stream opens the name, because opening a pipe for reading would block until
  // a writer came.
  if (!FileExists(file)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return false;

  fileName_ = file;
  entries_ = ReadEntries(text);
  IndexEntries();
  // A readable file without entries has already replaced the old ones here, yet counts as not
  // loaded.
  loaded_ = !entries_.empty();
  return loaded_;
}

// Positions are appended in ascending order, which Translate needs for its first and last choices.
void LangFile::IndexEntries() {
  entriesOf_.clear();
  for (std::uint32_t i = 0; i < entries_.size(); ++i) entriesOf_[entries_[i].msgid].push_back(i);
}

// The result points into the entries, so it is valid only until a later Load replaces them.
const std::u16string* LangFile::Translate(const std::u16string& msgid, std::int32_t variant) const {
  if (!loaded_) return nullptr;
  const auto found = entriesOf_.find(msgid);
  if (found == entriesOf_.end()) return nullptr;
  const std::vector<std::uint32_t>& list = found->second;
  if (list.size() == 1) {
    const std::u16string& only = entries_[list.front()].msgstr;
    return only.empty() ? nullptr : &only;
  }
  // Both are overwritten as the loop goes on, so each ends at its last match. With an empty text
  // for variant 0, "three" for 3 and "four" for 4, asking for 0 skips the empty text and ends with
  // "four"; asking for 3 returns "three" at once.
  const std::u16string* lastOfVariantZero = nullptr;
  const std::u16string* lastOfOtherVariant = nullptr;
  for (std::uint32_t i : list) {
    const LangFileEntry& entry = entries_[i];
    if (entry.msgstr.empty()) continue;
    if (entry.variant == variant) return &entry.msgstr;
    (entry.variant == 0 ? lastOfVariantZero : lastOfOtherVariant) = &entry.msgstr;
  }
  return lastOfVariantZero ? lastOfVariantZero : lastOfOtherVariant;
}
