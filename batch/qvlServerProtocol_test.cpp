/*
 * Checks the text side of the server protocol without starting a server: plain strings go through
 * the parsers and formatters, and the results are compared with literals. Two tests feed tables of
 * good and bad request lines to ParseServerRequest. A third quotes texts with QuoteServerText and
 * reads them back through that same parser, which holds writer and reader to one set of escapes,
 * then pins the exact form of replies and events. The last reads such lines as a client does, with
 * ParseServerAnswer.
 */
#include "batch/qvlServerProtocol.h"

#include <gtest/gtest.h>

namespace {

using qvcom::Variant;
using Verb = qvlServerRequest::Verb;

TEST(ServerProtocol, ReadsRequests) {
  struct Case {
    const char* line;
    Verb verb;
    const char16_t* member;
    std::vector<Variant> arguments;
  } cases[] = {
      {"call Process", Verb::kCall, u"Process", {}},
      {"  call   Terminate  250 ", Verb::kCall, u"Terminate", {Variant(std::int32_t{250})}},
      {"get OptionFile", Verb::kGet, u"OptionFile", {}},
      {"put Async -1", Verb::kPut, u"Async", {Variant(std::int32_t{-1})}},
      {R"(put SourceFile "C:\\in\\my part.cut")", Verb::kPut, u"SourceFile", {Variant(u"C:\\in\\my part.cut")}},
      {R"(put OutputFile "a \"b\"\tc\nd")", Verb::kPut, u"OutputFile", {Variant(u"a \"b\"\tc\nd")}},
      {R"(put OptionFile "")", Verb::kPut, u"OptionFile", {Variant(u"")}},
      {"put OptionFile \"m\xC3\xBChle.qvopt\"", Verb::kPut, u"OptionFile", {Variant(u"m\u00FChle.qvopt")}},
      // A quoted number stays a text.
      {R"(put OptionFile "17")", Verb::kPut, u"OptionFile", {Variant(u"17")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    qvlServerRequest request;
    std::string error;
    ASSERT_TRUE(ParseServerRequest(c.line, &request, &error)) << error;
    EXPECT_EQ(request.verb, c.verb);
    EXPECT_EQ(request.member, c.member);
    // Fatal on a mismatch, because the loop below indexes the parsed arguments by the expected
    // count and would run past the end of a shorter list.
    ASSERT_EQ(request.arguments.size(), c.arguments.size());
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      // The kind is settled first, since it decides which accessor may be used below; a quoted 17
      // read as an integer fails here.
      ASSERT_EQ(request.arguments[i].Type(), c.arguments[i].Type());
      if (c.arguments[i].Type() == qvcom::VT_BSTR)
        EXPECT_EQ(request.arguments[i].StringValue().View(), c.arguments[i].StringValue().View());
      else
        EXPECT_EQ(request.arguments[i].IntegerValue(), c.arguments[i].IntegerValue());
    }
  }
}

TEST(ServerProtocol, RefusesMalformedRequests) {
  // Each line breaks one rule of the grammar. 99999999999, for example, is all digits but exceeds
  // 2147483647, the largest 32-bit signed value.
  const char* lines[] = {
      "",
      "hello",
      "CALL Process",      // verbs are lower-case
      "call",              // no member
      "call \"Process\"",  // a member is no text
      "call Pro-cess",
      "put Async",                      // no value
      "put Async 1 2",                  // two values
      "get OptionFile 1",               // a read takes none
      "put OptionFile unquoted.qvopt",  // texts are quoted
      "put Async 99999999999",          // beyond 32 bits
      "put Async 1.5",
      "put OptionFile \"open",     // unterminated
      "put OptionFile \"a\\qb\"",  // unknown escape
      "put OptionFile \"a\"b",     // text glued to a token
      "put OptionFile \"ends in backslash\\",
      "\"call\" Process",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    // Fresh for every line, so a non-empty error can only come from this call and not from an
    // earlier refusal.
    qvlServerRequest request;
    std::string error;
    EXPECT_FALSE(ParseServerRequest(line, &request, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ServerProtocol, RepliesAndEventsReadBackAsTheyWereWritten) {
  // Holds all five characters that have a short escape: line feed, backslash, quote, tab and
  // carriage return.
  const std::u16string awkward = u"line one\nC:\\path \"quoted\"\ttab\r";
  EXPECT_EQ(QuoteServerText(awkward), R"("line one\nC:\\path \"quoted\"\ttab\r")");

  // What the server writes, read with the request reader's own rules.
  qvlServerRequest request;
  // The request and error are reused by the parses below. Reading argument 0 each time therefore
  // also shows that a parse replaces the earlier arguments: if it appended, the first text would
  // still be found there.
  std::string error;
  ASSERT_TRUE(ParseServerRequest("put OptionFile " + QuoteServerText(awkward), &request, &error)) << error;
  EXPECT_EQ(request.arguments.at(0).StringValue().View(), awkward);

  // Every other control character and the Unicode line breaks go out as
  // \u escapes: no reply can carry a line of its own.
  const struct {
    // A string with its own length, not a pointer: the row holding a single U+0000 would otherwise
    // end at once and compare as empty.
    std::u16string text;
    std::string written;
  } controls[] = {
      {u"a\vb", R"("a\u000Bb")"},
      {u"a\fb", R"("a\u000Cb")"},
      {u"\x1C", R"("\u001C")"},
      {std::u16string(1, u'\0'), R"("\u0000")"},
      {u"\x7F", R"("\u007F")"},
      {u"x\u0085ok Process 0", R"("x\u0085ok Process 0")"},
      {u"\u2028\u2029", R"("\u2028\u2029")"},
      {u"\u00FC\u20AC\U0001F600", "\"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\""},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(QuoteServerText(c.text), c.written);
    // Fatal, so that a refused line does not leave the previous row's argument to be compared.
    ASSERT_TRUE(ParseServerRequest("put OptionFile " + c.written, &request, &error)) << error;
    EXPECT_EQ(request.arguments.at(0).StringValue().View(), c.text);
  }
  for (const char* bad : {R"(put OptionFile "\u12")", R"(put OptionFile "\uD800")", R"(put OptionFile "\uXYZW")"})
    EXPECT_FALSE(ParseServerRequest(bad, &request, &error)) << bad;

  EXPECT_EQ(FormatOkReply(u"Process", Variant(std::int32_t{-17})), "ok Process -17");
  EXPECT_EQ(FormatOkReply(u"OptionFile", Variant(u"/opt/a b.qvopt")), R"(ok OptionFile "/opt/a b.qvopt")");
  // An empty Variant adds neither a value nor a trailing blank.
  EXPECT_EQ(FormatOkReply(u"Hello", Variant()), "ok Hello");
  EXPECT_EQ(FormatErrorReply(u"Process", qvcom::E_FAIL, u"Bad\nthing"), R"(error Process 0x80004005 "Bad\nthing")");
  // An empty member name is written as *, the form for a request that could not be read.
  EXPECT_EQ(FormatErrorReply({}, qvcom::E_INVALIDARG, u"unknown verb"), R"(error * 0x80070057 "unknown verb")");
  EXPECT_EQ(FormatEventLine("OnError", {Variant(std::int32_t{-17}), Variant(u"Stop!"), Variant(std::int32_t{1})}),
            R"(event OnError -17 "Stop!" 1)");
}

}  // namespace

namespace {

// What a client reads: replies and events with their values; anything else
// is no answer.
TEST(ServerProtocol, ReadsAnswers) {
  // One answer serves all the parses; the exact value counts of 1, 2 and 3 would not hold if
  // values piled up from line to line.
  qvlServerAnswer answer;
  ASSERT_TRUE(ParseServerAnswer("ok Process 0", &answer));
  EXPECT_EQ(answer.kind, qvlServerAnswer::Kind::kOk);
  EXPECT_EQ(answer.name, u"Process");
  ASSERT_EQ(answer.values.size(), 1u);
  EXPECT_EQ(answer.values[0].IntegerValue(), 0);

  ASSERT_TRUE(ParseServerAnswer(R"(error Process 0x80004005 "Output file \"a\" is\nbad")", &answer));
  EXPECT_EQ(answer.kind, qvlServerAnswer::Kind::kError);
  ASSERT_EQ(answer.values.size(), 2u);
  EXPECT_EQ(answer.values[0].StringValue().View(), u"0x80004005");
  EXPECT_EQ(answer.values[1].StringValue().View(), u"Output file \"a\" is\nbad");

  // The carriage return of a CRLF line end is tolerated: it neither spoils the last integer nor
  // counts as a fourth value.
  ASSERT_TRUE(ParseServerAnswer("event OnProgress 12 40 0\r", &answer));
  EXPECT_EQ(answer.kind, qvlServerAnswer::Kind::kEvent);
  EXPECT_EQ(answer.name, u"OnProgress");
  ASSERT_EQ(answer.values.size(), 3u);
  EXPECT_EQ(answer.values[1].IntegerValue(), 40);

  // Refused in turn: an empty line, a request's verb, a quoted keyword, a quoted member name and
  // an unterminated text.
  for (const char* line : {"", "call Process", "\"ok\" Process", "ok \"Process\"", "ok Process \"open"})
    EXPECT_FALSE(ParseServerAnswer(line, &answer)) << line;
}

}  // namespace
