#pragma once
// The line protocol of the batch program's server mode (qvlBatch -embedding):
// one request or reply or event per line of UTF-8 text, its tokens
// separated by blanks.
//
// Requests:
//   call <Member> [arguments]   a method
//   get <Property>              a property read
//   put <Property> <value>      a property write
// Arguments and values are integers, written bare (-17), or texts, written
// in double quotes, in which \" \\ \n \r and \t stand for a quote, a
// backslash, a line feed, a carriage return and a tab, and \u with four
// hexadecimal digits for that character (not a surrogate); no other
// backslash sequence is allowed. A text's bytes that are no UTF-8 (a file
// name in another encoding) stay as they are, both ways
// (qvtext::PathToUtf16): a name comes back as it was given.
//
// Replies and events, each on one line:
//   ok <Member> [value]
//   error <Member> <HRESULT as 0x%08X> "<description>"   (<Member> is * when
//                                                           the request could not be read)
//   event <Name> <arguments>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compat/object/dispatch.h"

struct qvlServerRequest {
  enum class Verb { kCall, kGet, kPut };
  Verb verb = Verb::kCall;
  std::u16string member;
  std::vector<qvcom::Variant> arguments;
};

// Reads one request line (without its line end). False with `error` set when
// the line is not a request.
bool ParseServerRequest(std::string_view line, qvlServerRequest* request, std::string* error);

// A text as a quoted, escaped token.
std::string QuoteServerText(std::u16string_view text);
// An integer bare, a text quoted; other kinds as their text, quoted.
std::string FormatServerValue(const qvcom::Variant& value);

std::string FormatOkReply(std::u16string_view member, const qvcom::Variant& value);
std::string FormatErrorReply(std::u16string_view member, qvcom::HRESULT hr, std::u16string_view description);
std::string FormatEventLine(std::string_view name, const std::vector<qvcom::Variant>& arguments);

// A line the server writes, as a client reads it: a reply or an event, its
// member or event name, and its values (integers, texts; an error reply's
// HRESULT as its text).
struct qvlServerAnswer {
  enum class Kind { kOk, kError, kEvent };
  Kind kind = Kind::kOk;
  std::u16string name;
  std::vector<qvcom::Variant> values;
};
// False when the line is no reply or event.
bool ParseServerAnswer(std::string_view line, qvlServerAnswer* answer);
