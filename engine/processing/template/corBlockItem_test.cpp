// The items' answers: whether a word triggers its line, which output state
// it settles on, what it writes, what it leaves for the next block, and the
// failures of new values.
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/tables/testing/TableFixture.h"
#include "engine/processing/template/XmlEscape.h"
#include "engine/processing/testing/BlockEngine.h"

namespace {

using qvtest::BlockEngine;
using qvtest::Decimals;
using qvtest::ExpectRaised;
using qvtest::FormatFields;

// What one item answers. The states are 1 written, 2 prefix alone, 3 not written, 0 waiting and -1
// not evaluated, as the case tables below use them.
struct Answers {
  int trigger;
  int state;
  std::u16string text;
};

// Asks an item alone in its line, as the block does.
Answers Ask(BlockEngine& e, corBlockItemBase& item) {
  Answers answers;
  // The trigger question comes first because it resets a text item's state; asked after
  // EvaluateLinks it would wipe out the verdict. No second pass follows, so a text with links
  // would still be waiting here.
  answers.trigger = item.IsTrigger();
  int firstPass = 1;
  item.EvaluateLinks(firstPass);
  answers.state = item.GetState();
  answers.text = item.GetOutput();
  return answers;
}

TEST(corBlockItemParam, WordFollowsItsFlagsAndWhetherItsValueChanged) {
  // The register's own format says output 2 and dependency 1. Item flags of 0 or more override
  // these, and -1 falls back to them: {-1, -1} on an unchanged value gives trigger 0 and state 3,
  // just as output 2 does.
  const FormatFields modal = [] {
    FormatFields f = Decimals(1);
    f.outputToTape = 2;
    f.dependency = 1;
    return f;
  }();
  const struct {
    const char* name;
    corBlockItemFlags flags;
    bool changed;
    Answers expected;
  } cases[] = {
      {"always written", {0, 1, 0, 0}, true, {1, 1, u"S5.0"}},
      {"written when changed, unchanged", {0, 2, 0, 0}, false, {0, 3, u""}},
      {"written when changed, changed", {0, 2, 0, 0}, true, {1, 1, u"S5.0"}},
      {"prefix when unchanged", {0, 3, 0, 0}, false, {0, 2, u"S"}},
      {"never written", {0, 0, 0, 0}, true, {0, 3, u""}},
      {"never the reason for its line", {2, 1, 0, 0}, true, {0, 1, u"S5.0"}},
      {"a reason only when changed, unchanged", {1, 1, 0, 0}, false, {0, 1, u"S5.0"}},
      {"a reason only when changed, changed", {1, 1, 0, 0}, true, {1, 1, u"S5.0"}},
      {"the word format's flags", {-1, -1, 0, 0}, false, {0, 3, u""}},
      // An unknown output flag settles without a state: the prefix alone.
      {"unknown output flag", {0, 7, 0, 0}, true, {1, -1, u"S"}},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    corRegBase& reg = e.RealParameter(u"ps", modal, u"S");
    reg.SetReal(5, 1, 0);
    // "Updated" means the value is already on the machine, so setting it to 1 makes the word
    // unchanged. SetReal alone leaves it changed.
    if (!c.changed) reg.SetUpdated(1, 0);
    // The item takes its format from the register when it is made, so the register must be bound
    // to that format before this.
    auto item = e.Param(u"ps", c.flags);
    const Answers got = Ask(e, *item);
    EXPECT_EQ(got.trigger, c.expected.trigger) << c.name;
    EXPECT_EQ(got.state, c.expected.state) << c.name;
    EXPECT_EQ(got.text, c.expected.text) << c.name;
    EXPECT_EQ(reg.WrittenMark, c.expected.state) << c.name;  // the state lives in the register
  }
}

// Sign 1 needs the linked word to be written and sign 0 refuses it. The verdict is itself an
// output state: 1 write, 3 leave out, 0 wait. A word written as prefix alone does not count as
// written, so needing it gives 3.
TEST(corBlockItemParam, LinksJudgeTheLinkedWordsOfTheSameLine) {
  const struct {
    const char* name;
    int sign;
    bool linkedInLine;
    int linkedState;
    int verdict;
  } cases[] = {
      {"needs a word that is not in the line", 1, false, 1, 3},
      {"refuses a word that is not in the line", 0, false, 1, 1},
      {"needs a written word", 1, true, 1, 1},
      {"refuses a written word", 0, true, 1, 3},
      {"needs a word written as prefix", 1, true, 2, 3},
      {"needs an unwritten word", 1, true, 3, 3},
      {"refuses an unwritten word", 0, true, 3, 1},
      {"waits for an unevaluated word", 1, true, -1, 0},
      {"waits for a waiting word", 0, true, 0, 0},
      {"an unknown state", 1, true, 7, 3},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    e.shared.LineCounter = 4;
    corRegBase& linked = e.RealParameter(u"px", Decimals(3));
    linked.CheckSerial = c.linkedInLine ? 4 : 3;
    linked.WrittenMark = c.linkedState;
    const auto links = BlockEngine::Links({{c.sign, u"px"}}, e.registers);
    EXPECT_EQ(links.LinksResult(4), c.verdict) << c.name;
  }
}

// A refusal outranks waiting, so the links cannot be left at the first one that waits. With px
// waiting, refusing the written py gives 3 at once; needing py is satisfied, and the verdict stays
// 0 because of px.
TEST(corBlockItemParam, LaterLinkRefusesWhileAnEarlierOneWaits) {
  BlockEngine e;
  e.RealParameter(u"px", Decimals(3)).CheckSerial = 0;
  e.Register(u"px")->WrittenMark = 0;  // waiting
  e.RealParameter(u"py", Decimals(3)).CheckSerial = 0;
  e.Register(u"py")->WrittenMark = 1;  // written
  EXPECT_EQ(BlockEngine::Links({{1, u"px"}, {0, u"py"}}, e.registers).LinksResult(0), 3);
  EXPECT_EQ(BlockEngine::Links({{1, u"px"}, {1, u"py"}}, e.registers).LinksResult(0), 0);
}

TEST(corBlockItemBlockNum, NumberingSwitchedOffWritesNoPrefixEither) {
  BlockEngine e;
  // The fixture switches numbering on with a first argument of 1. Here only the numbering goes
  // off; the register keeps its prefix N, which must still not show up in the line.
  dynamic_cast<corRegFrameNum&>(*e.Register(u"N")).SetNumbering(0, 10, 0, 0, 10);
  e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1")});
  // The line still begins on a line of its own.
  EXPECT_EQ(e.Command(u"LM"), u"\r\nG1;");
}

// An expected 0 means the word counts as changed again for the next block, and 1 means it still
// counts as already output. Flag 1 has this effect whether or not the line is written; flag 2 in
// an unwritten line leaves the value marked as output.
TEST(corBlockItemParam, OutputNextLeavesTheWordChangedOrOutputForTheNextBlock) {
  const struct {
    const char* name;
    int outputNext;
    bool lineWritten;
    int updatedAfter;
  } cases[] = {
      {"changed, in a line not written", 1, false, 0},
      {"changed, in a written line", 1, true, 0},
      {"output, in a line not written", 2, false, 1},
      {"nothing left, in a line not written", 0, false, 1},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    corRegBase& reg = e.RealParameter(u"ps", qvtest::Modal(1), u"S");
    reg.SetReal(5, 1, 0);
    // Unchanged unless the other word makes the line.
    reg.SetUpdated(1, 0);
    // T alone decides whether the line is written: its changed value 1 triggers it, while 0 marked
    // as already output does not. S is unchanged and the block number is not a reason for a line
    // either.
    e.RealParameter(u"pt", qvtest::Modal(1), u"T").SetReal(c.lineWritten ? 1 : 0, 1, 0);
    if (!c.lineWritten) e.Register(u"pt")->SetUpdated(1, 0);
    e.Block(u"LM", {e.BlockNumber(), e.Param(u"pt"), e.Param(u"ps", {-1, -1, c.outputNext, 0})});
    e.Command(u"LM");
    EXPECT_EQ(reg.IsUpdated(1), c.updatedAfter) << c.name;
  }
}

// The block writes a parameter's word straight into its line; the debug
// listing and every other caller take the item's own text. Both must give
// the same word and leave the register in the same state.
TEST(corBlockItemParam, WordWrittenIntoTheLineIsTheTextTheItemGives) {
  const struct {
    const char* name;
    corBlockItemFlags flags;
    const char16_t* prefix;
    const char16_t* postfix;
    bool outputEnabled;
    bool debug;
  } cases[] = {
      {"written", {0, 1, 0, 0}, u"S", u"", true, false},
      {"written with a postfix", {0, 1, 2, 0}, u"S=", u")", true, false},
      {"prefix alone", {0, 3, 1, 0}, u"S", u"]", true, false},
      {"not written", {0, 2, 0, 0}, u"S", u")", true, false},
      {"no prefix, no postfix", {0, 1, 0, 0}, u"", u"", true, false},
      {"output switched off", {0, 1, 2, 0}, u"S", u")", false, false},
      {"escaped for the debug listing", {0, 1, 1, 0}, u"<S>", u"&", true, true},
      {"prefix alone, escaped", {0, 3, 0, 0}, u"<S>", u"&", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string words[2];
    int updated[2];
    for (int road = 0; road < 2; ++road) {
      // Each road gets a fresh engine, since giving the word can alter the register's updated
      // mark, and the second road would otherwise start from what the first left behind.
      BlockEngine e;
      if (c.debug) e.shared.ProcessingMode = corProcessingMode::kDebug;
      corRegBase& reg = e.Bind(u"S", Decimals(1), c.prefix, c.postfix);
      reg.SetReal(5, 1, 0);
      reg.SetUpdated(1, 0);  // unchanged: "when changed" leaves the value out
      reg.SetOutputEnabled(c.outputEnabled ? 1 : 0);
      auto item = e.Param(u"S", c.flags);
      item->IsTrigger();
      int firstPass = 1;
      item->EvaluateLinks(firstPass);
      // The line already holds text, so AppendOutput has to add to it and, for a word left out,
      // leave it as it was.
      utlBstring line = u"N10 ";
      if (road == 0) line += item->GetOutput();
      else
        item->AppendOutput(line);
      words[road] = line;
      updated[road] = reg.IsUpdated(1);
    }
    EXPECT_EQ(words[1], words[0]);
    EXPECT_EQ(updated[1], updated[0]);
  }
}

TEST(corBlockItemNewVal, ParameterOfAnotherTypeIsATypeMismatch) {
  BlockEngine e;
  e.RealParameter(u"ps", Decimals(1), u"S");
  e.registers.CreateRegister(u"count", corRegisterMap::kPlain, corRegBase::kInt, 0, 0);
  e.Register(u"count")->SetLong(3);
  // Kind 2 takes the new value from the register passed along. The null output is replaced by the
  // engine's own when the item is made, which is where the error is then recorded.
  auto item = e.Param(u"ps", {}, {}, {nullptr, 2, u"count", e.Register(u"count")});
  // The value is given while the trigger is asked, so the failure shows there. The arguments are
  // the target, its type, the source's type and the source's value.
  const auto report = ExpectRaised(e.output, 71, [&] { item->IsTrigger(); });
  EXPECT_EQ(report.flagOrKind, 0);
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"ps", u"real", u"int", u"3"}));
}

TEST(corBlockItemNewVal, ParameterWithoutValueIsNotInitialised) {
  BlockEngine e;
  e.Register(u"untyped1");
  // Neither id was declared with a type or given a value, so the source has nothing to pass on,
  // and asking for the trigger raises the error.
  auto item = e.Param(u"untyped2", {}, {}, {nullptr, 4, u"untyped1", e.Register(u"untyped1")});
  ExpectRaised(e.output, 22, [&] { item->IsTrigger(); });
}

TEST(corBlockItemNewVal, ValueIsGivenEachTimeTheLineIsEvaluatedWrittenOrNot) {
  BlockEngine e;
  corRegBase& reg = e.RealParameter(u"ps", qvtest::Modal(1), u"S");
  // Kind 3 carries a literal, so no source register is passed.
  e.Block(u"LM", {e.BlockNumber(), e.Param(u"ps", {}, {}, {nullptr, 3, u"2.25", nullptr})});
  EXPECT_EQ(e.Command(u"LM"), u"\r\nN10 S2.3;");  // rounded to the register's decimals
  // The new value replaces this 7 before the change is judged. 2.25 becomes 2.3 again, equal to
  // the last output, so neither S nor the block number makes a line. The final check shows that
  // the rounded value is what the register stores.
  reg.SetReal(7, 1, 0);
  EXPECT_EQ(e.Command(u"LM"), u"");  // back to 2.3, unchanged since its output
  EXPECT_EQ(reg.GetReal(0), 2.3);
}

TEST(corBlockItemText, DebugModeWhenTheItemIsMadeDecidesTheEscaping) {
  BlockEngine e;
  e.shared.ProcessingMode = corProcessingMode::kDebug;
  auto escaped = e.Text(u"(A<B)");
  e.shared.ProcessingMode = corProcessingMode::kNormal;
  auto kept = e.Text(u"(A<B)");
  // Both items are asked in debug mode, so only the mode in force at construction can make their
  // texts differ.
  e.shared.ProcessingMode = corProcessingMode::kDebug;
  EXPECT_EQ(Ask(e, *escaped).text, u"(A&lt;B)");
  EXPECT_EQ(Ask(e, *kept).text, u"(A<B)");
}

TEST(corBlockItemText, WithoutDependencyWrittenButNeverTheReasonForItsLine) {
  BlockEngine e;
  // Dependency -1 fails the test for 0, so the text does not trigger; having no links, it is still
  // judged written.
  auto quiet = e.Text(u"G17", -1);
  EXPECT_EQ(Ask(e, *quiet).trigger, 0);
  EXPECT_EQ(Ask(e, *quiet).text, u"G17");
  e.Block(u"MM", {e.Text(u"G17", -1)});
  EXPECT_EQ(e.Run(u"MM"), u"");
  corRegBase& reg = e.RealParameter(u"ps", Decimals(1), u"S");
  reg.SetReal(1, 1, 0);
  // Block appends to the existing MM, so its line is now G17 followed by S. The changed S triggers
  // the line and the quiet text comes along.
  e.Block(u"MM", {e.Param(u"ps")});
  EXPECT_EQ(e.Run(u"MM"), u"G17 S1.0;");
}

// Escaping works in place and does not rescan the entities it inserts: < becomes &lt;. An
// ampersand already in the input is escaped like any other, so a second call on the same text
// would escape it again.
TEST(XmlEscape, MarkupCharactersBecomeEntitiesOnce) {
  const struct {
    std::u16string text, escaped;
  } cases[] = {
      {u"<a href='x'>&</a>\"", u"&lt;a href=&apos;x&apos;&gt;&amp;&lt;/a&gt;&quot;"},
      {u"&lt;", u"&amp;lt;"},
      {u"G01 X1.5", u"G01 X1.5"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    utlBstring text = c.text;
    XmlEscape(text);
    EXPECT_EQ(text, c.escaped);
  }
}

class TableItemTest : public qvtest::TableFixture {};

TEST_F(TableItemTest, RowOfTheCurrentToolpathIsTheFirstBeforeAnyToolpathStart) {
  Plain(u"TN", corRegBase::kInt);
  AddToolpath({{u"TN", qvcom::Variant(std::int32_t{7})}});
  AddToolpath({{u"TN", qvcom::Variant(std::int32_t{8})}});
  corTableBase& table = Table({.commentStart = u"(", .commentEnd = u")"});
  table.AddColumn(u"TN", u"number", u"No<", u"", u"", u"", 0, u"");
  const utlBstring firstRow = Text(table, 0);

  // Item type 1 asks for the current toolpath's row. With the index still at -1, giving the output
  // moves it to 0, so the row is that of tool 7.
  corBlockItemTable row(nullptr, &shared, &table, 1, 0);
  EXPECT_EQ(shared.ToolpathIndex, -1);
  EXPECT_EQ(row.GetOutput(), firstRow);
  EXPECT_EQ(shared.ToolpathIndex, 0);

  corBlockItemTable whole(nullptr, &shared, &table, 0, 0);
  // The mode changes after the item is made, yet its output is escaped: a table reads the mode
  // when asked for its text, unlike a text item, which settles this at construction.
  shared.ProcessingMode = corProcessingMode::kDebug;
  utlBstring escaped = Text(table, -1);
  XmlEscape(escaped);
  EXPECT_EQ(whole.GetOutput(), escaped);
  // Makes sure the caption's < really is in the table, so that the comparison above does exercise
  // the escaping.
  EXPECT_NE(escaped.find(u"No&lt;"), utlBstring::npos);
}

}  // namespace
