#include "batch/qvlServerProtocol.h"

#include <charconv>
#include <cstdio>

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
        default:
          *error = std::string("unknown escape \\") + line_[pos_];
          return false;
      }
    }
    *error = "unterminated quoted text";
    return false;
  }

 private:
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
  else if (token == "call") request->verb = qvlServerRequest::Verb::kCall;
  else if (token == "get") request->verb = qvlServerRequest::Verb::kGet;
  else if (token == "put") request->verb = qvlServerRequest::Verb::kPut;
  else *error = "unknown verb '" + token + "'";
  if (!error->empty()) return false;

  if (!tokens.Next(&token, &quoted, error) || quoted || !IsName(token)) {
    if (error->empty()) *error = "a member name must follow the verb";
    return false;
  }
  request->member = qvtext::Utf8ToUtf16(token);

  while (tokens.Next(&token, &quoted, error)) {
    std::int32_t number = 0;
    if (quoted) request->arguments.emplace_back(qvtext::Utf8ToUtf16(token));
    else if (ParseInteger(token, &number)) request->arguments.emplace_back(number);
    else *error = "'" + token + "' is neither an integer nor a quoted text";
    if (!error->empty()) return false;
  }
  if (!error->empty()) return false;

  const std::size_t count = request->arguments.size();
  if (request->verb == qvlServerRequest::Verb::kGet && count != 0) *error = "get takes no value";
  if (request->verb == qvlServerRequest::Verb::kPut && count != 1) *error = "put takes exactly one value";
  return error->empty();
}

std::string QuoteServerText(std::u16string_view text) {
  const std::string utf8 = qvtext::Utf16ToUtf8(text);
  std::string quoted = "\"";
  quoted.reserve(utf8.size() + 2);
  for (char c : utf8) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default: quoted.push_back(c);
    }
  }
  quoted.push_back('"');
  return quoted;
}

std::string FormatServerValue(const Variant& value) {
  switch (value.Type()) {
    case qvcom::VT_I4:
    case qvcom::VT_I2:
    case qvcom::VT_I8:
      return std::to_string(value.IntegerValue());
    case qvcom::VT_BSTR:
      return QuoteServerText(value.StringValue().View());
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
  else if (token == "error") answer->kind = qvlServerAnswer::Kind::kError;
  else if (token == "event") answer->kind = qvlServerAnswer::Kind::kEvent;
  else return false;
  if (!tokens.Next(&token, &quoted, &error) || quoted) return false;
  answer->name = qvtext::Utf8ToUtf16(token);
  while (tokens.Next(&token, &quoted, &error)) {
    std::int32_t number = 0;
    if (!quoted && ParseInteger(token, &number)) answer->values.emplace_back(number);
    else answer->values.emplace_back(qvtext::Utf8ToUtf16(token));  // texts, and an error's code
  }
  return error.empty();
}
