/*
 * Runs documents through SaxReader from strings, files and streams, and compares the events, the
 * final status and the reported error with expected ones. Recorder turns callbacks into lines of
 * text and can ask for a stop at a chosen event or end tag. TrickleStream hands out bytes in small
 * steps and counts the reads, so a test decides where the input is cut and sees how far it was
 * read. Recorder keeps adding to its list across parses, so tests that compare whole event lists
 * use a new one for each parse.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/object/stream.h"
#include "compat/xml/document.h"
#include "compat/xml/sax.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvxmltest::Fixture;
using qvxmltest::U16;
using qvxmltest::U8;

// Writes every event as a line; characters are kept per call.
class Recorder : public SaxHandler {
 public:
  SaxAction StartElement(const SaxName& name, const SaxAttributes& attributes) override {
    std::string line = "start " + U8(name.qualified_name);
    for (const SaxAttribute& a : attributes) line += " " + U8(a.name.qualified_name) + "=" + U8(a.value);
    events.push_back(line);
    return Next();
  }
  SaxAction EndElement(const SaxName& name) override {
    events.push_back("end " + U8(name.qualified_name));
    ++ends;
    // Zero switches this limit off. When it does not apply, Next still checks the limit on events,
    // so either one can end the parse.
    return stop_after_ends && ends == stop_after_ends ? SaxAction::kStop : Next();
  }
  SaxAction Characters(std::u16string_view text) override {
    events.push_back("chars " + U8(text));
    ++character_calls;
    return Next();
  }

  // The events with consecutive character calls joined.
  std::vector<std::string> Joined() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      // rfind with position 0 is a prefix test, and substr(6) drops "chars ". Thus "chars 12"
      // followed by "chars 34" becomes "chars 1234", while texts with a tag between them stay
      // apart.
      if (e.rfind("chars ", 0) == 0 && !out.empty() && out.back().rfind("chars ", 0) == 0) out.back() += e.substr(6);
      else
        out.push_back(e);
    }
    return out;
  }

  std::vector<std::string> events;
  int ends = 0;
  int character_calls = 0;
  int stop_after_ends = 0;
  int stop_after_events = 0;

 private:
  SaxAction Next() {
    // The current event is already in the list, so a limit of 1 stops in the very first callback.
    // The test is for equality, so a callback arriving after the stop would add a line that the
    // caller's count reveals.
    return stop_after_events && static_cast<int>(events.size()) == stop_after_events ? SaxAction::kStop
                                                                                     : SaxAction::kContinue;
  }
};

// A stream that gives at most `step` bytes per Read and counts the reads.
class TrickleStream final : public qvcom::ComObject<qvcom::ISequentialStream> {
 public:
  TrickleStream(std::string bytes, std::uint32_t step) : bytes_(std::move(bytes)), step_(step) {}
  qvcom::HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
    ++reads;
    // The smallest of the caller's buffer, the step and what is left: with size 4096, step 3 and
    // 10 bytes left it gives 3.
    const std::size_t n = std::min<std::size_t>({size, step_, bytes_.size() - position});
    std::copy_n(bytes_.data() + position, n, static_cast<char*>(buffer));
    position += n;
    *read = static_cast<std::uint32_t>(n);
    // S_FALSE means that the end was reached with room left in the buffer, and it can come
    // together with data. If the last bytes fill the buffer exactly, the result is S_OK and the
    // next call gives 0 bytes with S_FALSE.
    return position == bytes_.size() && n < size ? qvcom::S_FALSE : qvcom::S_OK;
  }
  qvcom::HRESULT Write(const void*, std::uint32_t, std::uint32_t*) override { return qvcom::E_NOTIMPL; }
  std::size_t Size() const { return bytes_.size(); }

  std::size_t position = 0;
  int reads = 0;

 private:
  std::string bytes_;
  std::uint32_t step_;
};

// Holds one case of each thing the events must get right: an escaped '&' in an attribute, a
// namespace declaration, a prefixed attribute, markup characters inside CDATA and an escaped '<'
// in text.
const char kProgram[] =
    "<?xml version=\"1.0\"?>\n"
    "<PROGRAM commtotal=\"2\" name=\"P&amp;Q\" xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">"
    "<PS><NO dt:dt=\"i4\">1</NO><PG><![CDATA[A <b> & c]]></PG></PS>"
    "<LM><X dt:dt=\"r8\">1234.5678</X><T>x&lt;y</T></LM>"
    "</PROGRAM>";

// The events of kProgram with each text in one piece. The xmlns:dt declaration does not appear, as
// it is not reported as an attribute.
const std::vector<std::string> kProgramEvents = {
    "start PROGRAM commtotal=2 name=P&Q",
    "start PS",
    "start NO dt:dt=i4",
    "chars 1",
    "end NO",
    "start PG",
    "chars A <b> & c",
    "end PG",
    "end PS",
    "start LM",
    "start X dt:dt=r8",
    "chars 1234.5678",
    "end X",
    "start T",
    "chars x<y",
    "end T",
    "end LM",
    "end PROGRAM",
};

TEST(XmlSax, EventsInOrderWithCDataAndChunkedCharacters) {
  // Fed three bytes at a time, texts arrive in pieces; joined they are whole.
  auto stream = qvcom::MakeObject<TrickleStream>(std::string(kProgram), 3);
  Recorder recorder;
  SaxReader reader;
  reader.SetChunkSize(3);
  const SaxResult result = reader.ParseStream(stream.Get(), recorder);
  ASSERT_EQ(result.status, SaxStatus::kCompleted) << U8(result.error.reason);
  EXPECT_EQ(recorder.Joined(), kProgramEvents);
  // The document has only four texts, so more than five calls shows that some were split.
  EXPECT_GT(recorder.character_calls, 5) << "expected texts in several pieces";

  // Coalescing gives one call per text between two tags.
  auto again = qvcom::MakeObject<TrickleStream>(std::string(kProgram), 3);
  Recorder whole;
  // The same reader is used again, which also shows that a finished parse leaves nothing behind
  // that disturbs the next.
  reader.SetCoalesceCharacters(true);
  ASSERT_EQ(reader.ParseStream(again.Get(), whole).status, SaxStatus::kCompleted);
  // The raw events are compared here, not the joined ones, since the reader itself has to do the
  // joining.
  EXPECT_EQ(whole.events, kProgramEvents);
  EXPECT_EQ(whole.character_calls, 4);
}

TEST(XmlSax, StreamIsReadInChunksWhileParsing) {
  // A model of 20 000 commands read 1 KiB at a time: the first element is
  // reported long before the stream has been read to its end.
  std::string model = "<PROGRAM>";
  for (int i = 0; i < 20000; ++i)
    model += "<LM><X dt:dt='r8' xmlns:dt='urn:schemas-microsoft-com:datatypes'>1.5</X></LM>";
  model += "</PROGRAM>";
  auto stream = qvcom::MakeObject<TrickleStream>(model, 1024);

  class FirstSeen : public SaxHandler {
   public:
    explicit FirstSeen(TrickleStream* s) : stream_(s) {}
    SaxAction StartElement(const SaxName& name, const SaxAttributes&) override {
      // Zero can serve as "not yet seen" because some bytes must have been read before a first
      // element can be reported.
      if (position_at_first == 0) position_at_first = stream_->position;
      if (name.qualified_name == u"X") ++parameters;
      return SaxAction::kContinue;
    }
    std::size_t position_at_first = 0;
    int parameters = 0;

   private:
    TrickleStream* stream_;
  } handler(stream.Get());
  SaxReader reader;
  reader.SetChunkSize(4096);
  ASSERT_EQ(reader.ParseStream(stream.Get(), handler).status, SaxStatus::kCompleted);
  EXPECT_EQ(handler.parameters, 20000);
  // The bound is one chunk of 4096 bytes, which the stream delivers in steps of at most 1024.
  EXPECT_LE(handler.position_at_first, 4096u);
  EXPECT_EQ(stream->position, stream->Size());
  // No read yields more than 1024 bytes, so taking the whole model needs at least this many; a
  // reader that got it in fewer, larger pieces would fail here.
  EXPECT_GT(stream->reads, static_cast<int>(model.size() / 1024));
}

TEST(XmlSax, HandlerStopsTheParse) {
  struct Case {
    const char* what;
    int stop_after_ends;
    int stop_after_events;
    std::size_t events;
  };
  // The second element end is "end PG", the eighth line of kProgramEvents, because NO and PG are
  // closed before PS. The fourth event is "chars 1".
  const Case cases[] = {
      {"after the second element end", 2, 0, 8},
      {"in the first start", 0, 1, 1},
      {"in a characters call", 0, 4, 4},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    recorder.stop_after_ends = c.stop_after_ends;
    recorder.stop_after_events = c.stop_after_events;
    SaxReader reader;
    // The text is far smaller than the default chunk, so more events are at hand when the handler
    // asks for the stop.
    const SaxResult result = reader.ParseXml(U16(kProgram), recorder);
    EXPECT_EQ(result.status, SaxStatus::kStopped) << c.what;
    EXPECT_FALSE(result.error.IsError()) << c.what << ": a stop is no error";
    // No callback after the stop.
    EXPECT_EQ(recorder.events.size(), c.events) << c.what;
    EXPECT_EQ(std::vector<std::string>(kProgramEvents.begin(), kProgramEvents.begin() + c.events), recorder.events)
        << c.what;
  }
}

TEST(XmlSax, StopAfterNElementsOfAStreamReadsNoFurther) {
  std::string model = "<PROGRAM>";
  for (int i = 0; i < 50000; ++i) model += "<LM><X>1.5</X></LM>";
  model += "</PROGRAM>";
  auto stream = qvcom::MakeObject<TrickleStream>(model, 512);
  Recorder recorder;
  // Ends alternate between X and LM, so the tenth is the LM of the fifth command. That is 9 + 5 *
  // 19 = 104 bytes into the model, inside the first chunk of 512.
  recorder.stop_after_ends = 10;
  SaxReader reader;
  reader.SetChunkSize(512);
  EXPECT_EQ(reader.ParseStream(stream.Get(), recorder).status, SaxStatus::kStopped);
  EXPECT_EQ(recorder.ends, 10);
  EXPECT_EQ(recorder.events.back(), "end LM");
  // Allows for some reading ahead, at most seven full chunks, out of a model of about 950,000
  // bytes.
  EXPECT_LT(stream->position, 4096u) << "the reader went on reading after the stop";
}

TEST(XmlSax, ParseErrorsGiveLineAndReason) {
  struct Case {
    const char* what;
    const char* text;
    long line;
    const char* reason;
    std::size_t events_before;  // events delivered before the failure
  };
  // Line breaks between tags count as texts. In the first case the six events are PROGRAM, a line
  // break, PS, a line break, NO and "1". In the unclosed case the break after PS is not delivered,
  // which leaves three.
  const Case cases[] = {
      {"tag mismatch", "<PROGRAM>\n<PS>\n<NO>1</PS>\n</PROGRAM>", 3,
       "Opening and ending tag mismatch: NO line 3 and PS", 6},
      {"unclosed", "<PROGRAM>\n<PS>\n", 2, "Premature end of data in tag PS", 3},
      {"undefined entity", "<A>\n\n&nbsp;</A>", 3, "Entity 'nbsp' not defined", 2},
      {"empty", "", 1, "Document is empty", 0},
      {"two roots", "<A/>\n<B/>", 2, "Extra content at the end of the document", 2},
  };
  for (const auto& c : cases) {
    // Line, reason and events must not depend on where the input is cut, so each case runs byte by
    // byte, in sevens and in one piece.
    for (std::uint32_t step : {1u, 7u, 4096u}) {
      auto stream = qvcom::MakeObject<TrickleStream>(std::string(c.text), step);
      Recorder recorder;
      SaxReader reader;
      reader.SetChunkSize(step);
      const SaxResult result = reader.ParseStream(stream.Get(), recorder);
      EXPECT_EQ(result.status, SaxStatus::kFailed) << c.what << " step " << step;
      EXPECT_EQ(result.error.line, c.line) << c.what << " step " << step << ": " << U8(result.error.reason);
      EXPECT_NE(U8(result.error.reason).find(c.reason), std::string::npos)
          << c.what << " step " << step << ": " << U8(result.error.reason);
      // The joined form is counted because the number of pieces a text arrives in varies with the
      // step.
      EXPECT_EQ(recorder.Joined().size(), c.events_before) << c.what << " step " << step;
    }
  }
  // From a file.
  Recorder recorder;
  SaxReader reader;
  SaxResult result = reader.ParseFile(Fixture("bad_tag.xml"), recorder);
  EXPECT_EQ(result.status, SaxStatus::kFailed);
  EXPECT_EQ(result.error.line, 4);
  EXPECT_NE(U8(result.error.reason).find("Opening and ending tag mismatch"), std::string::npos);
  // The reader has just failed on another file, so this also checks that the new result replaces
  // the old error.
  result = reader.ParseFile(Fixture("missing.xml"), recorder);
  EXPECT_EQ(result.status, SaxStatus::kFailed);
  EXPECT_NE(U8(result.error.reason).find("Cannot open the file"), std::string::npos);
}

// Bytes the parser reads as UTF-8 make characters, each in its shortest
// form: an overlong form, a surrogate, a code beyond U+10FFFF, a stray or
// missing continuation byte is refused where it stands (in text or in a
// CDATA section, where libxml2 would take an overlong form and the text
// would hold U+FFFD in its place), also when a chunk's end cuts it; a
// document declared in a single-byte encoding reads those bytes as its own.
TEST(XmlInput, BytesThatAreNoUtf8CharacterAreRefusedWhereverAChunkCutsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* fault;  // the bytes named; null: read, as `text`
    const char16_t* text;
  };
  // The fault names the bytes up to the one that rules a character out. 0xC1 can start none, so it
  // stands alone; after 0xE0 the second byte must be at least 0xA0, so 0x81 is named as well. The
  // character cut short is followed by the "6" of the text, hence 0x36.
  const Case cases[] = {
      {"an overlong A", "\xC1\x81", " 0xC1", nullptr},
      {"an overlong NUL", "\xC0\x80", " 0xC0", nullptr},
      {"an overlong A of three bytes", "\xE0\x81\x81", " 0xE0 0x81", nullptr},
      {"an overlong A of four bytes", "\xF0\x80\x80\x81", " 0xF0 0x80", nullptr},
      {"a surrogate", "\xED\xA0\x80", " 0xED 0xA0", nullptr},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", " 0xF4 0x90", nullptr},
      {"a lead byte of nothing", "\xF5\x80\x80\x80", " 0xF5", nullptr},
      {"a stray continuation", "\x80", " 0x80", nullptr},
      {"a character cut short", "\xE2\x82", " 0xE2 0x82 0x36", nullptr},
      {"e acute", "\xC3\xA9", nullptr, u"D\u00E96"},
      {"the euro", "\xE2\x82\xAC", nullptr, u"D\u20AC6"},
      {"beyond the basic plane", "\xF0\x9F\x98\x80", nullptr, u"D\U0001F6006"},
      {"the replacement character as written", "\xEF\xBF\xBD", nullptr, u"D\uFFFD6"},
  };
  for (const Case& c : cases) {
    for (const bool cdata : {true, false}) {
      // The "D" and "6" around the bytes show that a valid character leaves its neighbours intact:
      // e acute must read as "D", U+00E9, "6".
      const std::string value = cdata ? "<![CDATA[D" + c.bytes + "6]]>" : "D" + c.bytes + "6";
      // The value stands on the third line, which is the line that the errors must name.
      const std::string text = "<?xml version='1.0'?>\n<PROGRAM>\n<TS>" + value + "</TS>\n</PROGRAM>";
      SCOPED_TRACE(std::string(c.what) + (cdata ? " in CDATA" : " in text"));
      Document document;
      const bool loaded = document.LoadBytes(text);
      // Steps of 1 and 3 cut inside multibyte characters; 4096 delivers the whole document at
      // once.
      for (std::uint32_t step : {1u, 3u, 4096u}) {
        auto stream = qvcom::MakeObject<TrickleStream>(text, step);
        Recorder recorder;
        SaxReader reader;
        reader.SetChunkSize(step);
        const SaxResult result = reader.ParseStream(stream.Get(), recorder);
        if (!c.fault) {
          EXPECT_EQ(result.status, SaxStatus::kCompleted) << step << ": " << U8(result.error.reason);
          continue;
        }
        EXPECT_EQ(result.status, SaxStatus::kFailed) << step;
        EXPECT_EQ(result.error.line, 3) << step;
        EXPECT_EQ(U8(result.error.reason),
                  std::string("The document holds bytes that are no UTF-8 character:") + c.fault)
            << step;
      }
      if (!c.fault) {
        ASSERT_TRUE(loaded) << U8(document.LastParseError().reason);
        // The first child is the line break after the PROGRAM tag, so TS is its next sibling.
        EXPECT_EQ(document.DocumentElement().FirstChild().NextSibling().Text(), c.text);
        continue;
      }
      EXPECT_FALSE(loaded);
      EXPECT_EQ(document.LastParseError().line, 3);
      EXPECT_EQ(U8(document.LastParseError().reason),
                std::string("The document holds bytes that are no UTF-8 character:") + c.fault);
    }
  }
  // Declared in Latin-1, the same bytes are characters of their own.
  Document latin1;
  // The literal is split before the "6" because a hex escape takes in every hex digit that follows
  // it; written together, \x806 would be one escape.
  ASSERT_TRUE(
      latin1.LoadBytes("<?xml version='1.0' encoding='ISO-8859-1'?>\n<TS>D\xC1\x81\x80"
                       "6</TS>"))
      << U8(latin1.LastParseError().reason);
  EXPECT_EQ(latin1.DocumentElement().Text(), u"D\u00C1\u0081\u00806");
}

TEST(XmlSax, UnreadableStreamFails) {
  class Broken final : public qvcom::ComObject<qvcom::ISequentialStream> {
   public:
    qvcom::HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
      // The first read gives seven bytes of an unfinished document, without the literal's null,
      // and the next one fails. The parser has therefore already started when the fault comes.
      if (calls++ == 0) {
        const char start[] = "<A>\n<B>";
        std::copy_n(start, sizeof start - 1, static_cast<char*>(buffer));
        *read = sizeof start - 1;
        return qvcom::S_OK;
      }
      *read = 0;
      return qvcom::STG_E_READFAULT;
    }
    qvcom::HRESULT Write(const void*, std::uint32_t, std::uint32_t*) override { return qvcom::E_NOTIMPL; }
    int calls = 0;
  };
  auto stream = qvcom::MakeObject<Broken>();
  Recorder recorder;
  SaxReader reader;
  const SaxResult result = reader.ParseStream(stream.Get(), recorder);
  EXPECT_EQ(result.status, SaxStatus::kFailed);
  // The stream's own failure has to be reported, with its HRESULT, and not the premature end of
  // the document that it causes.
  EXPECT_EQ(U8(result.error.reason), "Cannot read the input stream (error 0x8003001E)");
  EXPECT_EQ(reader.ParseStream(nullptr, recorder).status, SaxStatus::kFailed);
}

TEST(XmlSax, NamesAndAttributes) {
  class Names : public SaxHandler {
   public:
    SaxAction StartElement(const SaxName& name, const SaxAttributes& attributes) override {
      if (name.local_name == u"register") {
        // These are EXPECT and not ASSERT because a gtest ASSERT returns without a value, which
        // does not compile in a function that returns SaxAction.
        EXPECT_EQ(name.qualified_name, u"qvl:register");
        EXPECT_EQ(name.namespace_uri, u"urn:Kerrow");
        EXPECT_EQ(attributes.Length(), 3u);
        EXPECT_EQ(attributes.Value(u"id"), u"X");
        // Value gives an empty view both for a missing attribute and for an empty one; only Has or
        // Find tells them apart.
        EXPECT_EQ(attributes.Value(u"missing"), u"");
        EXPECT_FALSE(attributes.Has(u"missing"));
        EXPECT_TRUE(attributes.Has(u"empty"));
        EXPECT_EQ(attributes.Value(u"empty"), u"");
        const SaxAttribute* k = attributes.Find(u"qvl:kind");
        EXPECT_TRUE(k && k->name.local_name == u"kind" && k->name.namespace_uri == u"urn:Kerrow");
        // An attribute without a prefix is in no namespace, even though its element is in one.
        EXPECT_EQ(attributes[0].name.namespace_uri, u"");
        ++registers;
      }
      if (name.local_name == u"option-file") {
        // Declarations are no attributes; the value's references are resolved.
        EXPECT_EQ(attributes.Length(), 1u);
        // The line break written as &#10; survives, whereas a literal one in an attribute value
        // would be normalized to a space.
        EXPECT_EQ(attributes.Value(u"note"), u"a&b<c>\"d\" & \u00e9\n");
      }
      return SaxAction::kContinue;
    }
    SaxAction EndElement(const SaxName& name) override {
      if (name.local_name == u"register") {
        EXPECT_EQ(name.qualified_name, u"qvl:register");
      }
      return SaxAction::kContinue;
    }
    int registers = 0;
  } handler;
  SaxReader reader;
  const SaxResult result = reader.ParseXml(
      u"<qvl:option-file xmlns:qvl='urn:Kerrow' note='a&amp;b&lt;c&gt;&quot;d&quot; &#38; &#xE9;&#10;'>"
      u"<qvl:register id='X' empty='' qvl:kind='axis'/>"
      u"<qvl:register id='X' empty='' qvl:kind='axis'></qvl:register>"
      u"</qvl:option-file>",
      handler);
  ASSERT_EQ(result.status, SaxStatus::kCompleted) << U8(result.error.reason);
  // An empty-element tag and a start tag with its end tag must both be reported, and the count
  // proves that the checks inside the handler ran.
  EXPECT_EQ(handler.registers, 2);
}

TEST(XmlSax, FileInput) {
  Recorder recorder;
  SaxReader reader;
  reader.SetCoalesceCharacters(true);
  const SaxResult result = reader.ParseFile(Fixture("program.cxm"), recorder);
  ASSERT_EQ(result.status, SaxStatus::kCompleted) << U8(result.error.reason);
  const auto& e = recorder.events;
  EXPECT_EQ(e.front(), "start PROGRAM ver=3, 0 commtotal=4 multiaxis=0 units=MM name=PART-7");
  // Coalescing is on, so this text must be found as a single event even if the file splits it with
  // references or CDATA.
  EXPECT_NE(std::find(e.begin(), e.end(), "chars PART-7 <rev A> & co"), e.end());
  EXPECT_EQ(e.back(), "end PROGRAM");
  // The reader can be used again.
  Recorder again;
  EXPECT_EQ(reader.ParseFile(Fixture("program.cxm"), again).status, SaxStatus::kCompleted);
  // Comparing raw events also shows that the coalescing setting is still in force in the second
  // parse.
  EXPECT_EQ(again.events, e);
}

TEST(XmlSax, LineDuringCallbacks) {
  class Lines : public SaxHandler {
   public:
    // Keeps the reader itself, since the line can only be asked for while a callback is running.
    explicit Lines(const SaxReader& r) : reader_(r) {}
    SaxAction StartElement(const SaxName& name, const SaxAttributes&) override {
      lines.push_back(reader_.CurrentLine());
      return SaxAction::kContinue;
    }
    std::vector<long> lines;

   private:
    const SaxReader& reader_;
  };
  SaxReader reader;
  Lines handler(reader);
  ASSERT_EQ(reader.ParseXml(u"<A>\n<B/>\n\n<C/></A>", handler).status, SaxStatus::kCompleted);
  EXPECT_EQ(handler.lines, (std::vector<long>{1, 2, 4}));
}

TEST(XmlSax, ManyElementsStream) {
  // The streaming road: a million parameter elements.
  class Counter : public SaxHandler {
   public:
    SaxAction StartElement(const SaxName& name, const SaxAttributes& attributes) override {
      ++elements;
      // Only X, Y, Z and F have one-letter names, each with one attribute, so PROGRAM and LM add
      // nothing to typed.
      if (name.qualified_name.size() == 1) typed += attributes.Length();
      return SaxAction::kContinue;
    }
    SaxAction Characters(std::u16string_view text) override {
      // Adding up lengths gives the same total however the texts are split at chunk boundaries.
      chars += text.size();
      return SaxAction::kContinue;
    }
    std::size_t elements = 0, typed = 0, chars = 0;
  } counter;
  std::string model = "<PROGRAM xmlns:dt='urn:schemas-microsoft-com:datatypes'>";
  for (int i = 0; i < 250000; ++i)
    model += "<LM><X dt:dt='r8'>1.25</X><Y dt:dt='r8'>2.5</Y><Z dt:dt='r8'>-3.75</Z><F dt:dt='i4'>900</F></LM>";
  model += "</PROGRAM>";
  auto stream = qvcom::MakeObject<qvcom::MemoryStream>(std::move(model));
  SaxReader reader;
  ASSERT_EQ(reader.ParseStream(stream.Get(), counter).status, SaxStatus::kCompleted);
  // One PROGRAM, and for each command an LM with four parameters: 1,250,001 elements.
  EXPECT_EQ(counter.elements, 1u + 250000u * 5u);
  EXPECT_EQ(counter.typed, 1000000u);
  // The lengths of "1.25", "2.5", "-3.75" and "900" make 15 characters for each command, 3,750,000
  // in all.
  EXPECT_EQ(counter.chars, 250000u * (4 + 3 + 5 + 3));
}

}  // namespace
