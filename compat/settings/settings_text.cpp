// The settings file is UTF-8 text, one record a line, each line ending in LF:
//
//   #quorvel-settings 1          first line: format and version
//   [Software\Orvanta\Quorvel]   a key by its full path; "[]" is the root
//   str UserName=Jane Doe        values of the key above: type, name, '=', data
//   int32 Left=-5
//   int64 Stamp=1700000000000
//   #end                         last line: a file without it was cut short
//
// Every key is written with a line of its own, so empty keys survive, and
// parents come before their subkeys. An empty value name is the key's default
// value. In names and data, '%', every byte below 0x20 and 0x7F are written as
// '%' and two hex digits; in value names '=' is too, and in key names '\' is
// the separator (a key name cannot hold one). Everything else, non-ASCII
// included, stands as it is. Any line that does not fit makes the whole file
// unreadable: a damaged store is never half-read.
#include "compat/settings/settings_text.h"

#include <limits>

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"

namespace qvsettings {
namespace {

constexpr std::string_view kHeader = "#quorvel-settings 1";
constexpr std::string_view kEnd = "#end";

constexpr std::string_view TypeTag(ValueType type) {
  switch (type) {
    case ValueType::kString: return "str";
    case ValueType::kInt32: return "int32";
    case ValueType::kInt64: return "int64";
  }
  return "";
}

bool MustEscape(unsigned char c, std::string_view extra) {
  return c < 0x20 || c == 0x7F || c == '%' || extra.find(static_cast<char>(c)) != extra.npos;
}

// Plain ASCII that needs no escape stands as it is: most names and paths.
bool IsPlainAscii(char16_t c, std::string_view extra) {
  return c < 0x80 && !MustEscape(static_cast<unsigned char>(c), extra);
}

void AppendEscaped(std::string& out, std::u16string_view text, std::string_view extra) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t plain = 0;
  while (plain < text.size() && IsPlainAscii(text[plain], extra)) ++plain;
  for (std::size_t i = 0; i < plain; ++i) out += static_cast<char>(text[i]);
  if (plain == text.size()) return;
  for (char ch : qvtext::Utf16ToUtf8(text.substr(plain))) {
    const auto c = static_cast<unsigned char>(ch);
    if (MustEscape(c, extra)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

std::optional<std::u16string> Unescape(std::string_view text, std::string_view extra) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (text.find('%') == text.npos) {
    // Nothing escaped: the text is its own bytes, when none of them had to be.
    for (const char c : text)
      if (MustEscape(static_cast<unsigned char>(c), extra)) return std::nullopt;
    return qvtext::Utf8ToUtf16(text);
  }
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      bytes += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (MustEscape(static_cast<unsigned char>(c), extra)) {
      return std::nullopt;
    } else {
      bytes += c;
    }
  }
  return qvtext::Utf8ToUtf16(bytes);
}

void WriteKey(std::string& out, const SettingsKey& key, const std::string& path, bool isRoot) {
  if (!isRoot || !key.Values().empty()) out += "[" + path + "]\n";
  for (const NamedValue& value : key.Values()) {
    out += TypeTag(TypeOf(value.data));
    out += ' ';
    AppendEscaped(out, value.name, "=");
    out += '=';
    if (const auto* text = std::get_if<std::u16string>(&value.data)) AppendEscaped(out, *text, "");
    else if (const auto* i32 = std::get_if<std::int32_t>(&value.data))
      out += qvtext::FormatInt(*i32);
    else
      out += qvtext::FormatInt(std::get<std::int64_t>(value.data));
    out += '\n';
  }
  for (const SettingsKey& subkey : key.Subkeys()) {
    std::string subpath = isRoot ? std::string() : path + "\\";
    AppendEscaped(subpath, subkey.Name(), "");
    WriteKey(out, subkey, subpath, false);
  }
}

// Reads "[a\b\c]" into the key it names, created in `tree`.
SettingsKey* ReadKeyLine(std::string_view line, SettingsTree& tree) {
  if (line.size() < 2 || line.back() != ']') return nullptr;
  const std::string_view path = line.substr(1, line.size() - 2);
  SettingsKey* key = &tree.Root();
  if (path.empty()) return key;
  for (std::size_t start = 0, depth = 1;; ++depth) {
    if (depth > kMaxKeyDepth) return nullptr;
    const std::size_t end = path.find('\\', start);
    auto name = Unescape(path.substr(start, end == path.npos ? path.npos : end - start), "");
    if (!name || !IsValidKeyName(*name)) return nullptr;
    key = &key->SubkeyOrAdd(*name);
    if (end == path.npos) return key;
    start = end + 1;
  }
}

std::optional<ValueData> ReadData(std::string_view tag, std::string_view text) {
  if (tag == TypeTag(ValueType::kString)) {
    auto data = Unescape(text, "");
    if (!data) return std::nullopt;
    return ValueData(std::move(*data));
  }
  // Exactly the form the writer gives: no blanks, no '+', no leading zeros, in range.
  auto number = qvtext::ParseInt(text);
  if (!number || qvtext::FormatInt(*number) != text) return std::nullopt;
  if (tag == TypeTag(ValueType::kInt64)) return ValueData(*number);
  if (tag == TypeTag(ValueType::kInt32)) {
    if (*number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return ValueData(static_cast<std::int32_t>(*number));
  }
  return std::nullopt;
}

// Reads "type name=data" into `key`.
bool ReadValueLine(std::string_view line, SettingsKey& key) {
  const std::size_t space = line.find(' ');
  const std::size_t equals = line.find('=', space == line.npos ? 0 : space);
  if (space == line.npos || equals == line.npos) return false;
  auto name = Unescape(line.substr(space + 1, equals - space - 1), "=");
  auto data = ReadData(line.substr(0, space), line.substr(equals + 1));
  if (!name || !data) return false;
  key.SetValue(*name, std::move(*data));
  return true;
}

}  // namespace

std::string WriteSettingsText(const SettingsTree& tree) {
  std::string out(kHeader);
  out += '\n';
  WriteKey(out, tree.Root(), std::string(), true);
  out += kEnd;
  out += '\n';
  return out;
}

std::optional<SettingsTree> ReadSettingsText(std::string_view text, SettingsTextError* error) {
  auto fail = [&](std::size_t line, std::string reason) -> std::optional<SettingsTree> {
    if (error) *error = {line, std::move(reason)};
    return std::nullopt;
  };
  SettingsTree tree;
  SettingsKey* current = nullptr;
  std::size_t lineNumber = 0;
  bool ended = false;
  for (std::size_t pos = 0; pos < text.size();) {
    ++lineNumber;
    const std::size_t newline = text.find('\n', pos);
    if (newline == text.npos) return fail(lineNumber, "the last line has no line end");
    const std::string_view line = text.substr(pos, newline - pos);
    pos = newline + 1;
    if (ended) return fail(lineNumber, "text after the end line");
    if (lineNumber == 1) {
      if (line != kHeader) return fail(lineNumber, "not a settings file of a known version");
    } else if (line == kEnd) {
      ended = true;
    } else if (!line.empty() && line.front() == '[') {
      current = ReadKeyLine(line, tree);
      if (!current) return fail(lineNumber, "malformed key line");
    } else if (!current) {
      return fail(lineNumber, "a value before the first key line");
    } else if (!ReadValueLine(line, *current)) {
      return fail(lineNumber, "malformed value line");
    }
  }
  if (lineNumber == 0) return fail(1, "the file is empty");
  if (!ended) return fail(lineNumber + 1, "the end line is missing: the file was cut short");
  return tree;
}

}  // namespace qvsettings
