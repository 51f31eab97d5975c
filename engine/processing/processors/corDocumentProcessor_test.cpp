#include "engine/processing/processors/corDocumentProcessor.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

using qvtest::CountingBlock;
using qvtest::ExpectRaised;
using qvtest::ProcessorHarness;

// A harness whose start positions are seen by the transformer stand-in:
// each start position passes it the tool length TL that the registers hold.
class StartPositions {
 public:
  explicit StartPositions(int mode = ProcessorHarness::kNormal) : h(mode) {
    h.Install<CountingBlock>(u"TI").log = &log;
    // Plain blocks: only the start positions reach the transformer.
    for (const char16_t* code : {u"PS", u"LF", u"TP", u"MS", u"LM", u"PE"}) h.Install<CountingBlock>(code);
    h.Block(u"LM", {u"\r\nG1"});
  }
  // The tool length of every start position so far.
  std::vector<double> ToolLengths() const {
    std::vector<double> lengths;
    for (const auto& call : h.transformer->Calls())
      if (std::string(call.method) == "SetGeometryCompensation") lengths.push_back(call.Arg(1));
    return lengths;
  }
  int InitCommands() const { return static_cast<int>(std::count(log.begin(), log.end(), "TI.DoAction")); }

  ProcessorHarness h;
  std::vector<std::string> log;
};

TEST(DocumentWalk, TheModelMustBeAProgramModelDocument) {
  qvxml::Document notAProgram;
  ASSERT_TRUE(notAProgram.LoadXml(u"<PROGRAMME><PS/></PROGRAMME>"));
  const auto otherObject = qvcom::MakeObject<qvtest::IdentityTrsLink>();
  const std::vector<std::pair<const char*, qvcom::Variant>> models = {
      {"a file name", qvcom::Variant(u"C:\\part.cxm")},
      {"nothing", qvcom::Variant()},
      {"another object", qvcom::Variant(static_cast<qvcom::IUnknown*>(otherObject.Get()))},
      {"another root", qvcom::Variant(static_cast<qvcom::IUnknown*>(qvxml::MakeDocumentObject(notAProgram).Get()))},
  };
  for (const auto& [what, model] : models) {
    SCOPED_TRACE(what);
    ProcessorHarness h;
    const auto error = ExpectRaised(h.engine, 65, [&] { h.engine.Run(model); });
    EXPECT_EQ(error.flagOrKind, 1);
    EXPECT_EQ(error.format, u"Wrong pointer to XML-node");
    EXPECT_FALSE(std::filesystem::exists(h.Path("part.tap")));
  }
}

TEST(DocumentWalk, OnlyMultiaxisOneIsAMultiaxisProgram) {
  const struct {
    const char16_t* attribute;
    int threeAxis;
  } cases[] = {{u" multiaxis='1'", 0}, {u" multiaxis='true'", 1}, {u" multiaxis='yes'", 1}, {u"", 1}};
  for (const auto& c : cases) {
    ProcessorHarness h;
    h.Block(u"PS", {u"%"});
    h.Run(ProcessorHarness::Program(u"<PS/>", c.attribute));
    EXPECT_EQ(h.engine.SharedData.ThreeAxisProgram, c.threeAxis);
  }
}

TEST(DocumentWalk, BlockTextsOfEveryCommandInOrderWithProgressAndCompletion) {
  ProcessorHarness h;
  h.Block(u"PS", {u"%"});
  h.Block(u"TP", {u"\\r\\n(", u"PATH)"});
  h.Block(u"LM", {u"\\r\\nG1"});
  h.Block(u"PE", {u"\\r\\nM30"});
  h.Run(ProcessorHarness::Program(u"<PS/><TP><TN dt:dt='r8'>1</TN></TP><MS/><LM><X>1</X></LM><LM/><LM/><PE/>",
                                  u" xmlns:dt='urn:schemas-microsoft-com:datatypes' name='P1' units='INCH'"));
  EXPECT_EQ(h.ReadFile(), "%\r\n(PATH)\r\nG1\r\nG1\r\nG1\r\nM30");
  EXPECT_TRUE(h.engine.errors.empty());
  // The first event comes before the first command is counted; none at 100 %.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> progress = {{0, 7}, {1, 7}, {2, 7}, {3, 7},
                                                                         {4, 7}, {5, 7}, {6, 7}};
  EXPECT_EQ(h.engine.progress, progress);
  EXPECT_EQ(h.engine.completions, (std::vector<std::array<std::uint32_t, 3>>{{7, 7, 0}}));
  EXPECT_EQ(h.engine.CommandsRead, 7);
  // Inch input to a millimetre option file.
  EXPECT_EQ(h.engine.RegisterMap->GetRegister(u"X")->GetReal(0), 25.4);
  EXPECT_EQ(h.engine.RegisterMap->GetRegister(u"PA")->GetString(0), u"P1");
  EXPECT_EQ(h.engine.ToolpathList.Count(), 1);
}

TEST(StartSection, OpensAtTheFirstStartCommandAndClosesAtMS) {
  StartPositions s;
  s.h.Run(ProcessorHarness::Program(
      u"<PS><TL>1</TL></PS><LF><TL>5</TL></LF><TP><TL>6</TL></TP><MS><TL>99</TL></MS><LM/><LM/>"
      u"<TP><TL>8</TL></TP><MS><TL>98</TL></MS><LM/><PE/>"));
  // At PS with the values of PS, LF and the first TP (not those of MS); at
  // the second TP with its own. The first TP opens no section of its own.
  EXPECT_EQ(s.ToolLengths(), (std::vector<double>{6, 8}));
  EXPECT_EQ(s.InitCommands(), 2);
  EXPECT_EQ(s.h.engine.StartSection, 0);
}

TEST(StartSection, AProgramStartWithoutAToolpathDirectiveClosesAtItsFirstMotion) {
  // No TOOLPATH directive, so no MS before the first motion: a later
  // toolpath's values (TL 9) are not the first toolpath's.
  StartPositions s;
  s.h.Run(ProcessorHarness::Program(
      u"<PS><TL>1</TL></PS><LF><TL>5</TL></LF><MM><TL>7</TL></MM><LM/><TP><TL>9</TL></TP><MS/><LM/><PE/>"));
  EXPECT_EQ(s.ToolLengths(), (std::vector<double>{5, 9}));
  EXPECT_EQ(s.h.engine.StartSection, 0);
}

TEST(StartSection, WithoutALaterMSTheLookAheadTakesTheRestAndStaysOpen) {
  StartPositions s;
  s.h.Run(ProcessorHarness::Program(u"<LM><TL>1</TL></LM><TP><TL>2</TL></TP><LM><TL>3</TL></LM><LM><TL>4</TL></LM>"));
  EXPECT_EQ(s.ToolLengths(), (std::vector<double>{4}));
  EXPECT_EQ(s.InitCommands(), 1);
  EXPECT_EQ(s.h.engine.StartSection, 1);
}

TEST(StartSection, PreviewTakesEveryCommandThroughItAndWritesNoFile) {
  StartPositions s(ProcessorHarness::kPreview);
  s.h.Run(ProcessorHarness::Program(u"<PS/><TP><TL>2</TL></TP><MS/><LM><TL>3</TL></LM><LM/>"));
  EXPECT_EQ(s.ToolLengths(), (std::vector<double>{2, 2, 2, 3, 3}));
  EXPECT_EQ(s.InitCommands(), 5);
  EXPECT_EQ(s.h.engine.StartSection, 0);
  EXPECT_EQ(s.h.engine.OutputController->GetText(), u"G1\r\nG1");
  EXPECT_TRUE(std::filesystem::is_empty(s.h.folder.Path()));
}

TEST(StartSection, AnInitCommandThatWritesFailsTheRunAtTheFirstStartCommand) {
  ProcessorHarness h;
  h.Block(u"TI", {u"G90"});
  h.Block(u"LM", {u"G1"});
  const auto error = ExpectRaised(h.engine, 46, [&] { h.Run(ProcessorHarness::Program(u"<LM/><LM/><TP/><LM/>")); });
  EXPECT_EQ(error.args, std::vector<std::u16string>{u"TI"});
  EXPECT_EQ(h.engine.CommandsRead, 2);
  EXPECT_TRUE(h.engine.completions.empty());
}

TEST(Parameters, WhiteSpaceBetweenElementsStoresNothing) {
  const std::u16string compact = u"<PS/><TP><TL>2</TL><PA><![CDATA[ spaced ]]></PA></TP><MS/><LM><X>1.5</X></LM>";
  const std::u16string pretty =
      u"\n  <PS/>\n  <TP>\n    <TL>2</TL>\n    <!-- a note -->\n    <PA><![CDATA[ spaced ]]></PA>\n  </TP>\n"
      u"  <MS/>\n  <LM>\n    <X>1.5</X>\n  </LM>\n";
  std::vector<std::string> files;
  for (const std::u16string& body : {compact, pretty}) {
    ProcessorHarness h;
    h.Block(u"PS", {u"%"});
    h.Block(u"LM", {u"\\r\\nG1"});
    h.Run(ProcessorHarness::Program(body));
    corRegisterMap& registers = *h.engine.RegisterMap;
    EXPECT_EQ(registers.GetRegister(u"TL")->GetReal(0), 2);
    EXPECT_EQ(registers.GetRegister(u"X")->GetReal(0), 1.5);
    EXPECT_EQ(registers.GetRegister(u"PA")->GetString(0), u" spaced ");
    EXPECT_EQ(registers.GetRegister(u"#text")->GetValueType(), qvcom::VT_EMPTY);
    EXPECT_EQ(registers.GetRegister(u"#comment")->GetValueType(), qvcom::VT_EMPTY);
    EXPECT_TRUE(h.engine.errors.empty());
    files.push_back(h.ReadFile());
  }
  EXPECT_EQ(files[0], "%\r\nG1");
  EXPECT_EQ(files[1], files[0]);
}

// The text path of a command's parameters: each child's DOM text to the
// register of its name.
void ReadAsText(ProcessorHarness& h, const qvxml::Node& command) {
  for (qvxml::Node parameter = command.FirstChild(); parameter; parameter = parameter.NextSibling())
    h.engine.OutputController->SetInputParam(*h.engine.RegisterMap->GetRegister(parameter.Name()), parameter.Text());
}

// What a block item or a script sees of a register: type, update state,
// value and previous value (reals by their bits).
std::string Seen(corRegBase& reg) {
  const auto show = [](const qvcom::Variant& v) {
    if (v.Type() == qvcom::VT_R8) return std::to_string(std::bit_cast<std::uint64_t>(v.DoubleValue()));
    if (v.Type() == qvcom::VT_I4) return std::to_string(v.IntegerValue());
    return qvcom::Bstr(v.ToBstr()).ToUtf8();
  };
  return std::to_string(reg.GetValueType()) + " " + std::to_string(reg.IsUpdated(0)) + " " + show(reg.GetAsVariant(0)) +
         " / " + show(reg.GetPrevAsVariant(0));
}

// Numeric registers take the number parsed from the stored text where an
// element holds one text node; they must store what the text path stores,
// for every content an input or a script may give them that holds a number.
TEST(Parameters, EveryContentStoresWhatItsTextStores) {
  struct Content {
    std::u16string xml;
    bool whole;  // an integer register takes it too
  };
  const Content contents[] = {
      {u"1.5", false},
      {u"  -0.48602000000000000979\n", false},
      {u"+7", true},
      {u"-0e-400", true},
      {u"<![CDATA[ 2.5 ]]>", false},
      {u"<![CDATA[-3e2]]>", true},
      {u"3<!-- c -->4", true},
      {u"<!-- c -->4", true},
      {u"<![CDATA[1]]>2", true},
      {u"1<b>2</b>", true},
      {u"\n  5\n", true},
      {u"&#x31;.5", false},
      {u"<?pi x?>6", true},
  };
  // Reals (plain, a plain length and a coordinate, converted from inches),
  // a prefixed name, a string, an untyped register and, for whole numbers,
  // an integer.
  const std::u16string names[] = {u"QR", u"QL", u"X", u"p:QR", u"QS", u"QQ", u"QI"};
  const auto prepare = [](ProcessorHarness& h) {
    corRegisterMap& registers = *h.engine.RegisterMap;
    registers.CreateRegister(u"QR", corRegisterMap::kPlain, corRegBase::kReal, 0, 0);
    registers.CreateRegister(u"QL", corRegisterMap::kPlain, corRegBase::kReal, 0, 1);
    registers.CreateRegister(u"p:QR", corRegisterMap::kPlain, corRegBase::kReal, 0, 0);
    registers.CreateRegister(u"QS", corRegisterMap::kPlain, corRegBase::kString, 0, 0);
    registers.CreateRegister(u"QI", corRegisterMap::kPlain, corRegBase::kInt, 0, 0);
    h.engine.OutputController->SetUnitConversion(corOutputWriter::kInchToMillimetre);
  };
  for (const Content& content : contents) {
    SCOPED_TRACE(qvcom::Bstr(content.xml).ToUtf8());
    const std::size_t used = std::size(names) - (content.whole ? 0 : 1);
    std::u16string xml = u"<PROGRAM xmlns:p='urn:p'>";
    for (const std::u16string& value : {std::u16string(u"9"), content.xml}) {
      xml += u"<LM>\n ";
      for (std::size_t n = 0; n < used; ++n) xml += u"<" + names[n] + u">" + value + u"</" + names[n] + u">";
      xml += u"<!-- end --></LM>";
    }
    xml += u"</PROGRAM>";
    qvxml::Document model;
    ASSERT_TRUE(model.LoadXml(xml));
    ProcessorHarness fast, text;
    prepare(fast);
    prepare(text);
    for (qvxml::Node command = model.DocumentElement().FirstChild(); command; command = command.NextSibling()) {
      fast.engine.ReadParams(command);
      ReadAsText(text, command);
      for (std::size_t n = 0; n < used; ++n)
        EXPECT_EQ(Seen(*fast.engine.RegisterMap->GetRegister(names[n])),
                  Seen(*text.engine.RegisterMap->GetRegister(names[n])))
            << qvcom::Bstr(names[n]).ToUtf8();
    }
    EXPECT_TRUE(fast.engine.errors.empty());
  }
}

// A numeric parameter whose text holds no number (nothing, a text, a number
// with more after it) or no finite one is refused, naming the parameter, its
// command, the line and what it holds; an integer one takes whole numbers
// only. A string register takes any text.
TEST(Parameters, ANumericTextThatIsNoFiniteNumberIsRefused) {
  struct Content {
    std::u16string xml;
    std::u16string shown;
  };
  const Content contents[] = {
      // Digits beyond a double's range are no number: not infinity, not 0.
      {u"1E+400", u"holds no number: 1E+400"},
      {u"-1e999", u"holds no number: -1e999"},
      {u"-1e-400", u"holds no number: -1e-400"},
      {u"inf", u"is not a finite number: inf"},
      {u"-Infinity", u"is not a finite number: -inf"},
      {u" NaN ", u"is not a finite number: nan"},
      {u"<![CDATA[inf]]>", u"is not a finite number: inf"},
      {u"inf<!-- c -->", u"is not a finite number: inf"},
      {u"", u"holds no number: "},
      {u"<![CDATA[]]>", u"holds no number: "},
      {u"abc", u"holds no number: abc"},
      {u"12abc", u"holds no number: 12abc"},
      {u"0x10", u"holds no number: 0x10"},
      {u"1,5", u"holds no number: 1,5"},
      {u"1.5\u00e9", u"holds no number: 1.5\u00e9"},
      {u"1\u00a02", u"holds no number: 1\u00a02"},
      {u"1&amp;2", u"holds no number: 1&2"},
      {u"a&#x0A;b", u"holds no number: a\\x0Ab"},
  };
  for (const Content& content : contents) {
    SCOPED_TRACE(qvcom::Bstr(content.xml).ToUtf8());
    qvxml::Document model;
    ASSERT_TRUE(
        model.LoadXml(u"<PROGRAM><LM><QS>" + content.xml + u"</QS>\n<X>" + content.xml + u"</X></LM></PROGRAM>"));
    ProcessorHarness h;
    h.engine.RegisterMap->CreateRegister(u"QS", corRegisterMap::kPlain, corRegBase::kString, 0, 0);
    const auto error =
        ExpectRaised(h.engine, 418, [&] { h.engine.ProcessCommand(model.DocumentElement().FirstChild()); });
    EXPECT_EQ(error.format,
              u"Parameter %1 of command %2 in %3 " + content.shown.substr(0, content.shown.find(u':')) + u": %4");
    ASSERT_EQ(error.args.size(), 4u);
    EXPECT_EQ(error.args[0] + u" " + error.args[1] + u" " + error.args[2] + u" " + error.args[3],
              u"X LM line 2 " + content.shown.substr(content.shown.find(u':') + 2));
    EXPECT_EQ(h.engine.GetMessageCategory(), utlInfoOutput::kCldataReadingError);
  }
  for (const std::u16string fraction : {u"2.5", u"1e10", u"-0.5"}) {
    SCOPED_TRACE(qvcom::Bstr(fraction).ToUtf8());
    qvxml::Document model;
    ASSERT_TRUE(model.LoadXml(u"<PROGRAM><LM><QI>" + fraction + u"</QI></LM></PROGRAM>"));
    ProcessorHarness h;
    h.engine.RegisterMap->CreateRegister(u"QI", corRegisterMap::kPlain, corRegBase::kInt, 0, 0);
    const auto error =
        ExpectRaised(h.engine, 418, [&] { h.engine.ProcessCommand(model.DocumentElement().FirstChild()); });
    EXPECT_EQ(error.format, u"Parameter %1 of command %2 in %3 takes whole numbers only, not %4");
  }
}

// A circle must hold its start, centre, axis and radius; its arc's points
// lie on it, a point given by the coordinates that change (the others in
// force), and a move that is no point of the arc ends it.
TEST(Parameters, ACircleHoldsItsDataAndItsArcsPointsLieOnIt) {
  const std::u16string circle =
      u"<CI><XB>40</XB><YB>20</YB><ZB>-2</ZB><I>40</I><J>30</J><K>-2</K><XA>0</XA><YA>0</YA><ZA>1</ZA>"
      u"<RD>10</RD></CI>";
  const struct {
    const char* what;
    std::u16string commands;  // one a line
    int number;               // 0: taken
    std::vector<std::u16string> args;
  } cases[] = {
      {"an arc on its circle",
       u"<LM><X>40</X><Y>20</Y><Z>-2</Z></LM>\n" + circle +
           u"\n<CM><X>50</X><Y>30</Y></CM>\n"
           u"<EC><X>40</X><Y>40</Y></EC>",
       0,
       {}},
      {"a circle without its radius",
       u"<CI><XB>40</XB><YB>20</YB><ZB>-2</ZB><I>40</I><J>30</J><K>-2</K><XA>0</XA><YA>0</YA><ZA>1</ZA></CI>",
       155,
       {u"CI", u"line 1", u"RD"}},
      {"an arc's end off its circle",
       circle + u"\n<EC><X>45</X><Y>40</Y><Z>-2</Z></EC>",
       152,
       {u"45.0000, 40.0000, -2.0000", u"EC", u"line 2", u"1.1803", u"40.0000, 30.0000, -2.0000", u"10.0000",
        u"line 1"}},
      {"a cut after the arc's end, off its circle",
       circle + u"\n<EC><X>40</X><Y>40</Y><Z>-2</Z></EC>\n<LM><X>0</X></LM>\n<CM><X>45</X></CM>",
       0,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvxml::Document model;
    ASSERT_TRUE(model.LoadXml(u"<PROGRAM>" + c.commands + u"</PROGRAM>"));
    ProcessorHarness h;
    h.engine.StartProgram(u"p", u"MM", false);
    const auto walk = [&] {
      for (const qvxml::Node command : model.DocumentElement().ChildElements()) h.engine.ProcessCommand(command);
    };
    if (c.number == 0) {
      walk();
      EXPECT_TRUE(h.engine.errors.empty());
      continue;
    }
    const auto error = ExpectRaised(h.engine, c.number, walk);
    EXPECT_EQ(error.args, c.args);
  }
}

// A script may change the model during the walk: a text that was one node
// becomes several, an element's text changes, another gains a CDATA section.
TEST(Parameters, AChangedModelIsReadAsItIsNow) {
  qvxml::Document model;
  ASSERT_TRUE(model.LoadXml(u"<PROGRAM><LM><X>1</X><Y>2</Y><Z><!-- z --></Z></LM></PROGRAM>"));
  const qvxml::Node move = model.DocumentElement().FirstChild();
  ProcessorHarness fast, text;
  const qvxml::Node z = move.LastChild();
  ASSERT_EQ(z.AppendNewText(u"0"), qvcom::S_OK);
  fast.engine.ReadParams(move);
  ReadAsText(text, move);
  const qvxml::Node x = move.FirstChild();
  ASSERT_EQ(x.AppendNewText(u"5"), qvcom::S_OK);  // "15" in two text nodes
  ASSERT_EQ(x.NextSibling().SetText(u"-4"), qvcom::S_OK);
  ASSERT_EQ(z.LastChild().SetText(u""), qvcom::S_OK);
  ASSERT_EQ(z.AppendNewCData(u" 3.5"), qvcom::S_OK);
  fast.engine.ReadParams(move);
  ReadAsText(text, move);
  corRegisterMap& registers = *fast.engine.RegisterMap;
  EXPECT_EQ(registers.GetRegister(u"X")->GetReal(0), 15);
  EXPECT_EQ(registers.GetRegister(u"Y")->GetReal(0), -4);
  EXPECT_EQ(registers.GetRegister(u"Z")->GetReal(0), 3.5);
  for (const char16_t* name : {u"X", u"Y", u"Z"})
    EXPECT_EQ(Seen(*registers.GetRegister(name)), Seen(*text.engine.RegisterMap->GetRegister(name)));
  EXPECT_TRUE(fast.engine.errors.empty());
}

TEST(Parameters, NamesFindTheirRegistersAgainAfterTheRegistersAreMadeAnew) {
  ProcessorHarness h;
  qvxml::Document model;
  ASSERT_TRUE(model.LoadXml(u"<PROGRAM><LM><X>1</X><QQ>2</QQ></LM><LM><X>3</X><QQ>4</QQ></LM></PROGRAM>"));
  const qvxml::Node first = model.DocumentElement().FirstChild();
  h.engine.ReadParams(first);
  corRegisterMap& registers = *h.engine.RegisterMap;
  EXPECT_EQ(registers.FindRegister(u"X")->GetReal(0), 1);
  // A reset of the map deletes every register and makes the built-ins anew.
  registers.Reset();
  ASSERT_EQ(registers.FindRegister(u"QQ"), nullptr);
  h.engine.ReadParams(first.NextSibling());
  // The later X went to the new register (not to the one the reset
  // deleted), and QQ was made again as the first one was: a register that
  // takes nothing.
  EXPECT_EQ(registers.FindRegister(u"X")->GetReal(0), 3);
  ASSERT_NE(registers.FindRegister(u"QQ"), nullptr);
  EXPECT_EQ(registers.FindRegister(u"QQ")->GetValueType(), qvcom::VT_EMPTY);
  EXPECT_TRUE(h.engine.errors.empty());
}

TEST(EmptyRun, AProgramWithoutCommandsIsAnEmptyOutput) {
  ProcessorHarness h;
  const auto error = ExpectRaised(h.engine, 55, [&] { h.Run(ProcessorHarness::Program(u"")); });
  EXPECT_EQ(error.format, u"Output is empty");
  EXPECT_TRUE(h.engine.completions.empty());
  h.engine.OutputController->CloseWithErrors();
  EXPECT_TRUE(std::filesystem::is_empty(h.folder.Path()));
}

TEST(Stop, AStopBeforeTheFirstCommand) {
  ProcessorHarness normal;
  normal.Block(u"PS", {u"%"});
  normal.engine.StopEvent.Set();
  // Stopped before anything was written: no file, and the stop is the report.
  normal.Run(ProcessorHarness::Program(u"<PS/><PE/>"));
  EXPECT_EQ(normal.engine.Stopped, 1);
  ASSERT_EQ(normal.engine.errors.size(), 1u);
  EXPECT_EQ(normal.engine.errors[0].number, corInfoOutput::kProcessingTerminated);
  EXPECT_TRUE(std::filesystem::is_empty(normal.folder.Path()));
  normal.engine.ResetState();

  ProcessorHarness preview(ProcessorHarness::kPreview);
  preview.engine.StopEvent.Set();
  preview.Run(ProcessorHarness::Program(u"<PS/><PE/>"));
  ASSERT_EQ(preview.engine.errors.size(), 1u);
  EXPECT_EQ(preview.engine.errors[0].number, corInfoOutput::kProcessingTerminated);
  ASSERT_EQ(preview.engine.completions.size(), 1u);
  EXPECT_EQ(preview.engine.completions[0][0], 0u);
  EXPECT_EQ(preview.engine.completions[0][1], 2u);
  preview.engine.ResetState();  // the events are the process's
}

TEST(Stop, AStopDuringTheWalkEndsItAfterTheCommandInHand) {
  ProcessorHarness h;
  h.Block(u"PS", {u"%"});
  h.Block(u"LM", {u"\\r\\nG1"});
  auto& stopper = h.Install<CountingBlock>(u"PE");
  std::vector<std::string> log;
  stopper.log = &log;
  h.Block(u"TP", {u"\\r\\n(PATH)"});
  // The TP block's hook stops: its own text is still written.
  struct StoppingBlock : CountingBlock {
    using CountingBlock::CountingBlock;
    void OnCommand() override { stop->Set(); }
    const qvsync::NamedEvent* stop = nullptr;
  };
  auto& stopping = h.Install<StoppingBlock>(u"SP");
  stopping.stop = &h.engine.StopEvent;
  stopping.AddItem(h.Text(u"\\r\\n(STOP)"));
  h.Run(ProcessorHarness::Program(u"<PS/><LM/><SP/><LM/><PE/>"));
  // Cut short: marked, under the error name.
  EXPECT_FALSE(std::filesystem::exists(h.Path("part.tap")));
  EXPECT_EQ(h.ReadFile("part.err"), "[ This file has been processed with errors!!! ]\r\n%\r\nG1\r\n(STOP)");
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(h.engine.completions.size(), 1u);
  EXPECT_EQ(h.engine.completions[0][0], 3u);
  EXPECT_EQ(h.engine.completions[0][1], 5u);
  EXPECT_EQ(h.engine.errors.at(0).number, corInfoOutput::kProcessingTerminated);
  h.engine.ResetState();
}

}  // namespace
