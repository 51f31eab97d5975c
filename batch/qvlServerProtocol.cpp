#include "batch/qvlServerProtocol.h"

#include <charconv>
#include <cstdio>

#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace {

using qvcom::Variant;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads the tokens of a line; a quoted token keeps its quote as a marker.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view line) : line_(line) {}

  // False at the end of the line; `error` set when a token is malformed.
  bool Next(std::string* token, bool* quoted, std::string* error) {
    while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) return false;
    token->clear();
    *quoted = line_[pos_] == '"';
    if (!*quoted) {
      while (pos_ < line_.size() && !IsBlank(line_[pos_])) {
        if (line_[pos_] == '"' || line_[pos_] == '\\') {
          *error = "a quote or backslash inside a bare token";
          return false;
        }
        token->push_back(line_[pos_++]);
      }
      return true;
    }
    for (++pos_; pos_ < line_.size(); ++pos_) {
      const char c = line_[pos_];
      if (c == '"') {
        ++pos_;
        if (pos_ < line_.size() && !IsBlank(line_[pos_])) {
          *error = "a quoted text must be followed by a blank";
          return false;
        }
        return true;
      }
      if (c != '\\') {
        token->push_back(c);
        continue;
      }
      if (++pos_ >= line_.size()) break;
      switch (line_[pos_]) {
        case '"': token->push_back('"'); break;
        case '\\': token->push_back('\\'); break;
        case 'n': token->push_back('\n'); break;
        case 'r': token->push_back('\r'); break;
        case 't': token->push_back('\t'); break;
        case 'u':
          if (!ReadCodeUnit(token, error)) return false;
          break;
        default: *error = std::string("unknown escape \\") + line_[pos_]; return false;
      }
    }
    *error = "unterminated quoted text";
    return false;
  }

 private:
  // "\uXXXX": four hexadecimal digits, the code of a character of the
  // Basic Multilingual Plane (the server writes its control characters so).
  bool ReadCodeUnit(std::string* token, std::string* error) {
    unsigned code = 0;
    const char* digits = line_.data() + pos_ + 1;
    if (pos_ + 4 >= line_.size() || std::from_chars(digits, digits + 4, code, 16).ptr != digits + 4 ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      *error = "\\u takes four hexadecimal digits of a character";
      return false;
    }
    pos_ += 4;
    *token += qvtext::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(code)));
    return true;
  }

  std::string_view line_;
  std::size_t pos_ = 0;
};

bool ParseInteger(const std::string& token, std::int32_t* value) {
  const char* end = token.data() + token.size();
  const auto [stop, ec] = std::from_chars(token.data(), end, *value);
  return ec == std::errc() && stop == end && !token.empty();
}

bool IsName(const std::string& token) {
  if (token.empty()) return false;
  for (char c : token)
    if (!IsNameCharacter(c)) return false;
  return true;
}

// The escapes of the request reader's own rules.
const char* ShortEscape(char16_t c) {
  switch (c) {
    case u'"': return "\\\"";
    case u'\\': return "\\\\";
    case u'\n': return "\\n";
    case u'\r': return "\\r";
    case u'\t': return "\\t";
    default: return nullptr;
  }
}

}  // namespace

bool ParseServerRequest(std::string_view line, qvlServerRequest* request, std::string* error) {
  *request = {};
  error->clear();
  Tokenizer tokens(line);
  std::string token;
  bool quoted = false;
  if (!tokens.Next(&token, &quoted, error)) {
    if (error->empty()) *error = "empty request";
    return false;
  }
  if (quoted) *error = "the request must start with call, get or put";
  else if (token == "call")
    request->verb = qvlServerRequest::Verb::kCall;
  else if (token == "get")
    request->verb = qvlServerRequest::Verb::kGet;
  else if (token == "put")
    request->verb = qvlServerRequest::Verb::kPut;
  else
    *error = "unknown verb '" + token + "'";
  if (!error->empty()) return false;

  if (!tokens.Next(&token, &quoted, error) || quoted || !IsName(token)) {
    if (error->empty()) *error = "a member name must follow the verb";
    return false;
  }
  request->member = qvtext::Utf8ToUtf16(token);

  while (tokens.Next(&token, &quoted, error)) {
    std::int32_t number = 0;
    // A text keeps its bytes: a name that is no UTF-8 stays the name given.
    if (quoted) request->arguments.emplace_back(qvtext::PathToUtf16(token));
    else if (ParseInteger(token, &number))
      request->arguments.emplace_back(number);
    else
      *error = "'" + token + "' is neither an integer nor a quoted text";
    if (!error->empty()) return false;
  }
  if (!error->empty()) return false;

  const std::size_t count = request->arguments.size();
  if (request->verb == qvlServerRequest::Verb::kGet && count != 0) *error = "get takes no value";
  if (request->verb == qvlServerRequest::Verb::kPut && count != 1) *error = "put takes exactly one value";
  return error->empty();
}

std::string QuoteServerText(std::u16string_view text) {
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  std::size_t plain = 0;  // start of the characters not yet written
  const auto flush = [&](std::size_t end) {
    // Bytes of a name that are no UTF-8 go as the bytes they are, so that
    // a name comes back to the client as it was given.
    quoted += qvtext::PathToBytes(text.substr(plain, end - plain)).value_or(std::string());
    plain = end + 1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool pair =
        c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) {
      ++i;
      continue;
    }
    const char* escape = ShortEscape(c);
    // Every other control character and the Unicode line and paragraph
    // separators: a client that splits lines by Unicode's rules must see
    // one line per reply. A lone surrogate that is no byte of a name goes
    // as its code, which a reader refuses: it is no character.
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
                         (c >= 0xD800 && c <= 0xDFFF && !(c >= 0xDC80 && c <= 0xDCFF));
    if (!escape && !control) continue;
    flush(i);
    if (escape) {
      quoted += escape;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      quoted += code;
    }
  }
  flush(text.size());
  quoted.push_back('"');
  return quoted;
}

std::string FormatServerValue(const Variant& value) {
  switch (value.Type()) {
    case qvcom::VT_I4:
    case qvcom::VT_I2:
    case qvcom::VT_I8: return std::to_string(value.IntegerValue());
    case qvcom::VT_BSTR: return QuoteServerText(value.StringValue().View());
    default: {
      Variant text;
      if (qvcom::Succeeded(qvcom::ChangeType(text, value, qvcom::VT_BSTR)))
        return QuoteServerText(text.StringValue().View());
      return "\"\"";
    }
  }
}

std::string FormatOkReply(std::u16string_view member, const Variant& value) {
  std::string line = "ok " + qvtext::Utf16ToUtf8(member);
  if (value.Type() != qvcom::VT_EMPTY) line += " " + FormatServerValue(value);
  return line;
}

std::string FormatErrorReply(std::u16string_view member, qvcom::HRESULT hr, std::u16string_view description) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  return "error " + (member.empty() ? std::string("*") : qvtext::Utf16ToUtf8(member)) + " " + code + " " +
         QuoteServerText(description);
}

std::string FormatEventLine(std::string_view name, const std::vector<Variant>& arguments) {
  std::string line = "event ";
  line += name;
  for (const Variant& argument : arguments) line += " " + FormatServerValue(argument);
  return line;
}

bool ParseServerAnswer(std::string_view line, qvlServerAnswer* answer) {
  *answer = {};
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Tokenizer tokens(line);
  std::string token, error;
  bool quoted = false;
  if (!tokens.Next(&token, &quoted, &error) || quoted) return false;
  if (token == "ok") answer->kind = qvlServerAnswer::Kind::kOk;
  else if (token == "error")
    answer->kind = qvlServerAnswer::Kind::kError;
  else if (token == "event")
    answer->kind = qvlServerAnswer::Kind::kEvent;
  else
    return false;
  if (!tokens.Next(&token, &quoted, &error) || quoted) return false;
  answer->name = qvtext::Utf8ToUtf16(token);
  while (tokens.Next(&token, &quoted, &error)) {
    std::int32_t number = 0;
    if (!quoted && ParseInteger(token, &number)) answer->values.emplace_back(number);
    else
      answer->values.emplace_back(qvtext::PathToUtf16(token));  // texts, and an error's code
  }
  return error.empty();
}
