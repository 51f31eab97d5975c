// Executing a block: nesting, the disallowed state, advanced script
// functions, and what the evaluation leaves behind.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/testing/BlockEngine.h"
#include "engine/processing/testing/ScriptDouble.h"
#include "engine/processing/testing/TestBlocks.h"

namespace {

using qvtest::BlockEngine;
using qvtest::CountingBlock;
using qvtest::ExpectRaised;
using qvtest::ScriptDouble;
using qvtest::Utf8;

class BlockExecution : public ::testing::Test {
 protected:
  BlockExecution() {
    block.log = &log;
    block.AddItem(e.Text(u"G1"));
    e.shared.ScriptDispatch = &script;
  }

  // The command's text; the integer raised, as text, when it fails.
  std::u16string Run(int allowAdvanced = 1) {
    try {
      return e.Run(u"XA", 0, allowAdvanced);
    } catch (const utlReportedError& raised) {
      e.output.ClearNesting();  // as the engine does when a run ends
      return u"raised " + utlBstring::FromInt(raised.FiledBy());
    }
  }

  BlockEngine e;
  ScriptDouble script;
  CountingBlock& block = e.Install<CountingBlock>(u"XA");
  std::vector<std::string> log;
};

TEST_F(BlockExecution, DisallowedCommandIsReportedAfterItsAction) {
  const struct {
    const char16_t* message;
    std::u16string text;
  } cases[] = {
      {u"Use G81 instead", u"Command disallowed: Use G81 instead"},
      {u"", u"Command disallowed "},
  };
  for (const auto& c : cases) {
    log.clear();
    block.Disallowed = 1;
    block.SetDisallowedMessage(c.message);
    EXPECT_EQ(Run(), u"raised 0");
    EXPECT_EQ(e.output.errors.back().number, 95);
    EXPECT_NE(e.output.LastMsgText().find(c.text + u"\n"), std::u16string::npos) << e.output.LastMsgText().ToUtf8();
    EXPECT_EQ(log, std::vector<std::string>{"XA.DoAction"});
  }
}

TEST_F(BlockExecution, AdvancedFunctionAnswersInPlaceOfTheItems) {
  script.Returns(u"tool_change", u"M6 T1");
  block.AdvancedFunction = u"tool_change";
  EXPECT_EQ(Run(), u"M6 T1");
  EXPECT_EQ(Run(), u"M6 T1");
  EXPECT_EQ(script.lookups, 1);  // the function is looked up once
  EXPECT_EQ(script.calls.size(), 2u);
  // Asked for its standard response, the block writes its items.
  EXPECT_EQ(Run(0), u"G1;");
  EXPECT_EQ(script.calls.size(), 2u);
}

TEST_F(BlockExecution, FunctionIdBelongsToTheScriptItWasFoundIn) {
  script.Returns(u"filler", u"");
  script.Returns(u"tool_change", u"M6 T1");
  block.AdvancedFunction = u"tool_change";
  EXPECT_EQ(Run(), u"M6 T1");
  // The next run's script has the function under another id.
  ScriptDouble nextRun;
  nextRun.Returns(u"tool_change", u"M6 T2");
  e.shared.ScriptDispatch = &nextRun;
  EXPECT_EQ(Run(), u"M6 T2");
  EXPECT_EQ(nextRun.lookups, 1);
}

TEST_F(BlockExecution, AdvancedFunctionFailures) {
  const struct {
    const char* name;
    bool withScript;
    int number;
  } cases[] = {
      {"no such function", true, 94},
      {"no script at all", false, 94},
      {"not a string", true, 60},
  };
  script.ReturnsNumber(u"number");
  for (const auto& c : cases) {
    block.AdvancedFunction = c.number == 60 ? u"number" : u"missing";
    e.shared.ScriptDispatch = c.withScript ? &script : nullptr;
    EXPECT_EQ(Run(), u"raised 0") << c.name;
    EXPECT_EQ(e.output.errors.back().number, c.number) << c.name;
    EXPECT_EQ(e.output.GetMessageCategory(), utlInfoOutput::kScriptError) << c.name;
  }
}

TEST_F(BlockExecution, ScriptErrorRaisesOneAndLeavesTheBlockUsable) {
  script.Raises(u"broken", u"'x' is undefined");
  block.AdvancedFunction = u"broken";
  EXPECT_EQ(Run(), u"raised 1");
  // The host reported nothing: the block files the script's description.
  ASSERT_EQ(e.output.errors.size(), 1u);
  EXPECT_EQ(e.output.errors.back().number, 111);
  EXPECT_EQ(e.output.errors.back().args, std::vector<std::u16string>{u"'x' is undefined"});
  EXPECT_EQ(block.InAdvancedCall, 0);
  // The next command runs its action again.
  log.clear();
  e.output.Clear();
  EXPECT_EQ(Run(), u"raised 1");
  EXPECT_EQ(log, std::vector<std::string>{"XA.DoAction"});
}

TEST_F(BlockExecution, ErrorReportedByTheScriptHostIsKept) {
  script.Raises(u"broken", u"'x' is undefined");
  script.OnCall(u"broken", [&] { e.output.Error(0, 111, u"reported by the host"); });
  block.AdvancedFunction = u"broken";
  EXPECT_EQ(Run(), u"raised 1");
  ASSERT_EQ(e.output.errors.size(), 1u);
  EXPECT_EQ(e.output.errors.back().format, u"reported by the host");
}

TEST_F(BlockExecution, FunctionMayAskForItsOwnStandardTextOnce) {
  script.Returns(u"wrap", u"");
  block.AdvancedFunction = u"wrap";
  std::vector<std::u16string> inner;
  int allowInner = 0;
  script.OnCall(u"wrap", [&] {
    utlBstring text;
    e.blocks.RunBlock(u"XA", text, 0, allowInner);
    inner.push_back(text);
  });
  EXPECT_EQ(Run(), u"");
  EXPECT_EQ(inner, std::vector<std::u16string>{u"G1;"});
  // The standard text did not repeat the action.
  EXPECT_EQ(log, std::vector<std::string>{"XA.DoAction"});

  // Asking for its advanced response again nests the command in itself.
  allowInner = 1;
  EXPECT_EQ(Run(), u"raised 0");
  EXPECT_EQ(e.output.errors.back().number, 98);
  EXPECT_EQ(e.output.errors.back().args, std::vector<std::u16string>{u"XA"});
}

TEST(corBlockBase, EvaluationUsesTheBlockNumberItWrites) {
  BlockEngine e;
  e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1")});
  EXPECT_EQ(e.Command(u"LM"), u"\r\nN10 G1;");
  // The number written is taken as used: its last output is the next number.
  EXPECT_EQ(e.Register(u"N")->GetPrevAsVariant(1).ToDouble(), 20.0);
  EXPECT_EQ(e.shared.LineCounter, 1);
  // A block without items writes nothing and counts no line.
  EXPECT_EQ(e.Run(u"PS"), u"");
  EXPECT_EQ(e.shared.LineCounter, 1);
}

TEST(corBlockBase, BlockNumberMarkedIsTheRegisterOfTheMapsCurrentGeneration) {
  BlockEngine e;
  e.Block(u"XA", {e.Text(u"G1")});
  EXPECT_EQ(e.Run(u"XA"), u"G1;");
  // A reset builds every register anew: the block marks the new N (the old
  // one, held here, stays alive, so the new one lives elsewhere).
  const utlSmartPtr<corRegBase> firstNumber = e.registers.Registers().at(u"N");
  e.registers.Reset();
  e.blocks.GetWPTransform()->Reset();
  auto& number = dynamic_cast<corRegFrameNum&>(*e.Register(u"N"));
  number.SetNumbering(1, 10, 99999, 1, 10);
  EXPECT_EQ(number.GetReal(0), 10.0);  // written elsewhere: 20 is next
  EXPECT_EQ(number.GetPrevAsVariant(1).ToDouble(), 10.0);
  EXPECT_EQ(e.Run(u"XA"), u"G1;");
  EXPECT_EQ(number.GetPrevAsVariant(1).ToDouble(), 20.0);
}

TEST(corBlockBase, UnwrittenWordOfAnotherBlockIsNotPartOfTheNextLine) {
  BlockEngine e;
  corRegBase& feed = e.RealParameter(u"pf", qvtest::Modal(1), u"F");
  feed.SetReal(100, 1, 0);
  feed.SetUpdated(1, 0);
  corRegBase& x = e.RealParameter(u"px", qvtest::Modal(3), u"X");
  x.SetReal(1.5, 3, 0);
  // The motion-mode block writes nothing: its feed rate is unchanged.
  e.Block(u"MM", {e.BlockNumber(), e.Param(u"pf")});
  e.Block(u"LM", {e.BlockNumber(), e.Text(u"(feed)", 0, {{1, u"pf"}}), e.Text(u"(same feed)", 0, {{0, u"pf"}}),
                  e.Param(u"px")});
  EXPECT_EQ(e.Run(u"MM"), u"");
  EXPECT_EQ(e.Command(u"LM"), u"\r\nN10 (same feed) X1.500;");
}

TEST(corBlockBase, TrimLineStartsRemovesBlanksAtEveryLineStart) {
  const struct {
    std::u16string text, trimmed;
  } cases[] = {
      {u"  G1 X1", u"G1 X1"},
      {u"\r\n  N10  G1\r\n \t N20", u"\r\nN10  G1\r\n\t N20"},
      {u"G1\n\n   X1 ", u"G1\n\nX1 "},
      {u"   ", u""},
      {u"", u""},
      {u"N10 G1 X1", u"N10 G1 X1"},
      {u"N10 G1\r\n  X1", u"N10 G1\r\nX1"},
      // Control characters below the line breaks start no line.
      {u"G1\v X\f Y\t Z\r W", u"G1\v X\f Y\t Z\rW"},
      {u"X1\r", u"X1\r"},
      {u"X1\r\n ", u"X1\r\n"},
      {u"\n\r  A \n", u"\n\rA \n"},
      {u"A\n B\n C", u"A\nB\nC"},
  };
  for (const auto& c : cases) {
    utlBstring text = c.text;
    corBlockBase::TrimLineStarts(text);
    EXPECT_EQ(text, c.trimmed);
  }
}

// Blanks are looked for four characters at a time: random texts of blanks,
// line breaks and other characters, trimmed from a random position on, give
// what the rule gives character by character, and the text before that
// position stays as it was.
TEST(corBlockBase, TrimLineStartsFromAPositionFollowsTheRuleForEveryText) {
  const auto trimmedByRule = [](const std::u16string& text, std::size_t from) {
    std::u16string out = text.substr(0, from);
    bool atLineStart = true;
    for (std::size_t at = from; at < text.size(); ++at) {
      const char16_t c = text[at];
      if (c == u' ' && atLineStart) continue;
      out += c;
      atLineStart = c == u'\r' || c == u'\n';
    }
    return out;
  };
  const char16_t alphabet[] = {u' ', u' ', u'\r', u'\n', u'X', u'1', u'\t'};
  std::mt19937 random(47);
  for (int i = 0; i < 5000; ++i) {
    std::u16string text(random() % 24, u' ');
    for (char16_t& c : text) c = alphabet[random() % std::size(alphabet)];
    const std::size_t from = random() % (text.size() + 1);
    utlBstring trimmed = text;
    corBlockBase::TrimLineStarts(trimmed, from);
    ASSERT_EQ(trimmed, trimmedByRule(text, from)) << "text " << utlBstring(text).ToUtf8() << " from " << from;
  }
}

TEST(corBlockBase, RedirectNoteOnlyInPreviewMode) {
  BlockEngine e;
  corBlockBase& block = *e.blocks.Find(u"KC");
  EXPECT_EQ(block.ReportRedirect(u"Arc is linearised", u"KC", u"LM"), u"");
  e.shared.ProcessingMode = corProcessingMode::kPreview;
  EXPECT_EQ(block.ReportRedirect(u"Arc is linearised", u"KC", u"LM", u"", u"CI"),
            u"Command '%br(KC)%' has been redirected to '%br(LM)%' + '%br(CI)%'.\nReason: Arc is linearised");
}

// The evaluation converts the points once before its items are asked, and
// again before a line is written unless nothing can have changed since: a
// new value asked for by an item must reach the word in the local workplane.
TEST(corBlockBase, NewValueOfACoordinateIsWrittenAsItsLocalValue) {
  for (const char16_t* code : {u"XA", u"LM"}) {  // a plain block, and a move's block after its action
    SCOPED_TRACE(utlBstring(code).ToUtf8());
    BlockEngine e;
    e.Bind(u"X", qvtest::Modal(1), u"X");
    e.Bind(u"Y", qvtest::Modal(1), u"Y");
    e.shared.CurrentWorkplane.workplane.Set(matVector3D(10, 0, 0), matMatrix3D::Identity());
    e.blocks.GetWPTransform()->TransformMove(0);
    e.Register(u"MW")->SetString(u"ON");
    e.Register(u"X")->SetReal(30, 3, 0);
    e.Register(u"Y")->SetReal(4, 3, 0);
    e.Block(code, {e.BlockNumber(), e.Param(u"Y"), e.Param(u"X", {}, {}, {nullptr, 1, u"15", nullptr})});
    EXPECT_EQ(Utf8(e.Command(code)), "\r\nN10 Y4.0 X5.0;");
    EXPECT_EQ(e.Register(u"X")->GetReal(0), 15.0);
  }
}

// A line's words are settled by what their registers answer once the line
// is known to be written: a later word's new value converts the points
// again, and in a turned workplane that changes the local value of an
// earlier word, which was unchanged when it was asked.
TEST(corBlockBase, WordIsSettledByItsRegisterAsALaterWordLeftIt) {
  BlockEngine e;
  for (const char16_t* id : {u"X", u"Y", u"Z"}) e.Bind(id, qvtest::Modal(1), id);
  e.shared.CurrentWorkplane.workplane.Set(matVector3D(0, 0, 0), matMatrix3D(0, -1, 0, 1, 0, 0, 0, 0, 1));
  e.blocks.GetWPTransform()->TransformMove(0);
  e.Register(u"MW")->SetString(u"ON");
  e.Register(u"X")->SetReal(3, 3, 0);
  e.Register(u"Y")->SetReal(4, 3, 0);
  e.Register(u"Z")->SetReal(1, 3, 0);
  e.Block(u"XA", {e.BlockNumber(), e.Param(u"X"), e.Param(u"Y"), e.Param(u"Z")});
  EXPECT_EQ(Utf8(e.Run(u"XA")), "\r\nN10 X-4.0 Y3.0 Z1.0;");
  // Z makes the line; Y's new value turns into a new local X.
  e.Register(u"Z")->SetReal(2, 3, 0);
  e.Block(u"XB", {e.BlockNumber(), e.Param(u"X"), e.Param(u"Y", {}, {}, {nullptr, 1, u"5", nullptr}), e.Param(u"Z")});
  EXPECT_EQ(Utf8(e.Run(u"XB")), "\r\nN20 X-5.0 Z2.0;");
}

// A section that is not written leaves its words waiting; the next written
// section settles them with its own, linked or not.
TEST(corBlockBase, WordsOfASectionNotWrittenAreSettledWithTheNextLine) {
  BlockEngine e;
  corRegBase& x = e.RealParameter(u"px", qvtest::Modal(3), u"X");
  x.SetReal(1.5, 3, 0);
  x.SetUpdated(1, 0);
  e.RealParameter(u"py", qvtest::Modal(3), u"Y").SetReal(2, 3, 0);
  e.Block(u"XA", {e.BlockNumber(), e.Param(u"px"), e.BlockNumber(), e.Param(u"py")});
  EXPECT_EQ(Utf8(e.Run(u"XA")), "\r\nN10 Y2.0;");
  EXPECT_EQ(x.WrittenMark, corBlockItemBase::kNotWritten);
  EXPECT_EQ(e.Register(u"py")->WrittenMark, corBlockItemBase::kWritten);
  EXPECT_EQ(x.CheckSerial, 0);  // a word of the line written, though not in it
}

// Words that leave their line alone are passed over without a separator;
// the line reads as if each had been asked for its text.
TEST(corBlockBase, WordsLeftOutLeaveNoSeparatorBehind) {
  const struct {
    const char* name;
    bool debug;
    int outputNext;
    const char* text;
  } cases[] = {
      {"NC text", false, 0, "\r\nN10 G1 X2.0 (end);"},
      {"debug listing", true, 0, "\r\nN10 G1 X2.0 (end);"},
      {"changed for the next block", false, 1, "\r\nN10 G1 X2.0 (end);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockEngine e;
    e.shared.ProcessingMode = c.debug ? corProcessingMode::kDebug : corProcessingMode::kNormal;
    corRegBase& same = e.RealParameter(u"ps", qvtest::Modal(1), u"S");
    same.SetReal(5, 1, 0);
    same.SetUpdated(1, 0);
    corRegBase& off = e.RealParameter(u"pt", qvtest::Decimals(1), u"T");
    off.SetReal(7, 1, 0);
    off.SetOutputEnabled(0);
    e.RealParameter(u"px", qvtest::Modal(1), u"X").SetReal(2, 1, 0);
    auto unchanged = e.Param(u"ps", {-1, -1, c.outputNext, 0});
    e.Block(u"XA", {e.BlockNumber(), unchanged, e.Text(u"G1"), e.Param(u"pt"), e.Param(u"px"), e.Param(u"ps"),
                    e.Text(u"(end)")});
    EXPECT_EQ(Utf8(e.Run(u"XA")), c.text);
    EXPECT_EQ(unchanged->GetState(), corBlockItemBase::kNotWritten);
    EXPECT_EQ(same.IsUpdated(1), c.outputNext == 1 ? 0 : 1);
    EXPECT_EQ(unchanged->GetOutput(), u"");
  }
}

}  // namespace
