// The block map: its standard blocks, finding and making blocks by code, and
// the dispatch of a command through redirects, steps and the debug listing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corBlockMotion.h"
#include "engine/processing/commands/corBlockMotionMode.h"
#include "engine/processing/commands/corBlockMultiaxis.h"
#include "engine/processing/commands/corBlockPermComment.h"
#include "engine/processing/commands/corBlockProgramStart.h"
#include "engine/processing/commands/corBlockToolChange.h"
#include "engine/processing/commands/corBlockToolpathStart.h"
#include "engine/processing/commands/corBlockUnknown.h"
#include "engine/processing/commands/corBlockWorkplane.h"
#include "engine/processing/testing/BlockEngine.h"
#include "engine/processing/testing/ScriptDouble.h"
#include "engine/processing/testing/TestBlocks.h"

namespace {

using qvtest::BlockEngine;
using qvtest::CountingBlock;
using qvtest::RedirectingBlock;

TEST(corBlockMap, StandardCodesHaveBlocksOfTheirCode) {
  BlockEngine e;
  ASSERT_EQ(corBlockMap::StandardCodes().size(), corCommandCatalogue::kCommands.size());
  EXPECT_EQ(e.blocks.size(), corBlockMap::StandardCodes().size());
  for (std::u16string_view code : corBlockMap::StandardCodes()) {
    const auto entry = e.blocks.find(code);
    ASSERT_NE(entry, e.blocks.end()) << utlBstring(code).ToUtf8();
    EXPECT_EQ(entry->second->Id, code);
    EXPECT_TRUE(entry->second->GetItems().empty());
  }
}

template <class Block>
bool IsA(corBlockMap& blocks, const char16_t* code) {
  return dynamic_cast<Block*>(blocks.Find(code).get()) != nullptr;
}

// Which class each standard code gets is the command catalogue's test.
TEST(corBlockMap, CodesWithoutLogicOfTheirOwnGetPlainBlocks) {
  BlockEngine e;
  corBlockMap& b = e.blocks;
  // Standard commands without logic of their own have a plain entry.
  for (const char16_t* code : {u"SS", u"SE", u"CO", u"TE", u"MS", u"SN"}) {
    EXPECT_EQ(b.count(code), 1u) << utlBstring(code).ToUtf8();
    EXPECT_TRUE(IsA<corBlockUnknown>(b, code)) << utlBstring(code).ToUtf8();
  }
  // A code the engine does not know has none until the option file gives it one.
  EXPECT_EQ(b.count(u"XX"), 0u);
  EXPECT_TRUE(IsA<corBlockUnknown>(b, u"ZZ"));  // the default block
  EXPECT_TRUE(dynamic_cast<corBlockUnknown*>(b.GetOrCreateBlock(u"ZZ").get()));
}

TEST(corBlockMap, FindNeverMakesAnEntryAndComparesExactly) {
  BlockEngine e;
  EXPECT_EQ(e.blocks.Find(u"XX").get(), e.blocks.GetDefaultBlock().get());
  EXPECT_EQ(e.blocks.Find(u"lm").get(), e.blocks.GetDefaultBlock().get());
  EXPECT_EQ(e.blocks.Find(u"LM")->Id, u"LM");
  EXPECT_EQ(e.blocks.size(), 75u);
  // A code without an entry runs the default block: no text.
  EXPECT_EQ(e.Run(u"XX"), u"");

  corBlockBase& made = *e.blocks.GetOrCreateBlock(u"XX");
  EXPECT_EQ(made.Id, u"XX");
  EXPECT_EQ(e.blocks.size(), 76u);
  EXPECT_EQ(e.blocks.GetOrCreateBlock(u"XX").get(), &made);
}

TEST(corBlockMap, CreateBlockReplacesTheBlockOfTheCode) {
  BlockEngine e;
  e.Block(u"KC", {e.Text(u"G2")});
  const utlSmartPtr<corBlockBase> old = e.blocks.Find(u"KC");
  e.blocks.CreateBlock(u"KC");
  EXPECT_NE(e.blocks.Find(u"KC").get(), old.get());
  EXPECT_TRUE(e.blocks.Find(u"KC")->GetItems().empty());
  EXPECT_EQ(old.UseCount(), 1);  // the map let go of it
}

TEST(corBlockMap, FoundBlocksFollowEveryChangeOfTheMap) {
  BlockEngine e;
  corBlockMap& b = e.blocks;
  // Found once as the default block, then made: the new block is found.
  EXPECT_EQ(b.Find(u"Q1").get(), b.GetDefaultBlock().get());
  corBlockBase* made = b.GetOrCreateBlock(u"Q1").get();
  EXPECT_EQ(b.Find(u"Q1").get(), made);
  b.CreateBlock(u"Q1");
  EXPECT_NE(b.Find(u"Q1").get(), made);
  EXPECT_EQ(b.Find(u"Q1")->Id, u"Q1");
  // Erased or cleared: the default block again, until made anew.
  b.erase(u"Q1");
  EXPECT_EQ(b.Find(u"Q1").get(), b.GetDefaultBlock().get());
  b.clear();
  EXPECT_EQ(b.Find(u"LM").get(), b.GetDefaultBlock().get());
  b.CreateStandardBlocks();
  EXPECT_TRUE(IsA<corBlockMotion>(b, u"LM"));
  // Codes outside the table's letters and digits go through the map alike.
  for (const char16_t* code : {u"L", u"LMX", u"l1", u"A_"}) {
    EXPECT_EQ(b.Find(code).get(), b.GetDefaultBlock().get()) << utlBstring(code).ToUtf8();
    EXPECT_EQ(b.GetOrCreateBlock(code)->Id, code);
    EXPECT_EQ(b.Find(code)->Id, code);
  }
}

class RedirectTest : public ::testing::Test {
 protected:
  RedirectTest() {
    for (const char16_t* code : {u"MF", u"OW", u"WN"}) {
      auto& block = e.Install<CountingBlock>(code);
      block.log = &log;
      block.AddItem(e.Text(code));
    }
    cycle.log = &log;
    cycle.AddItem(e.Text(u"G81"));
  }
  BlockEngine e;
  std::vector<std::string> log;
  RedirectingBlock& cycle = e.Install<RedirectingBlock>(u"CD");
};

TEST_F(RedirectTest, RedirectedBlocksRunInOrderAndGetTheirCommandHook) {
  cycle.codes = u"MF_OW_WN_CD";
  EXPECT_EQ(e.Run(u"CD"), u"MF;OW;WN;G81;");
  // The cycle's own hook is the processor's to call.
  EXPECT_EQ(log, (std::vector<std::string>{"MF.OnCommand", "MF.DoAction", "OW.OnCommand", "OW.DoAction", "WN.OnCommand",
                                           "WN.DoAction", "CD.DoAction"}));
}

TEST_F(RedirectTest, EmptyRedirectRunsNothing) {
  cycle.codes = u"";
  utlBstring out = u"kept";
  e.blocks.RunBlock(u"CD", out, 1, 1);
  EXPECT_EQ(out, u"kept");
  EXPECT_TRUE(log.empty());
}

TEST_F(RedirectTest, NotesAreKeptInPreviewModeForRealRedirectsOnly) {
  const struct {
    const char* name;
    int mode;
    const char16_t* codes;
    bool noted;
  } cases[] = {
      {"preview", 1, u"MF_CD", true},
      {"normal", 0, u"MF_CD", false},
      {"debug", 2, u"MF_CD", false},
      {"its own code", 1, u"CD", false},
  };
  for (const auto& c : cases) {
    e.blocks.RedirectNotes.clear();
    e.shared.ProcessingMode = static_cast<corProcessingMode>(c.mode);
    cycle.codes = c.codes;
    cycle.target = u"MF";
    e.Run(u"CD");
    EXPECT_EQ(!e.blocks.RedirectNotes.empty(), c.noted) << c.name;
  }
}

// The processors find a command's block once and hand it on: the text and
// the hooks must be those of the command run by its code, in every mode,
// also where the block redirects, takes several steps, hands its steps to
// another block, or is the default block; and the text is appended to what
// the caller has.
TEST_F(RedirectTest, AFoundBlockRunsAsItsCode) {
  e.Install<qvtest::SteppingMove>(u"BR").steps = 3;
  e.Block(u"BR", {e.Text(u"G0")});
  e.Install<qvtest::SteppingMove>(u"LM");
  e.Block(u"LM", {e.Text(u"G1")});
  const struct {
    const char16_t* code;
    const char16_t* redirect;  // the cycle's codes
    const char16_t* before;    // what the caller's text holds
  } cases[] = {
      {u"CD", u"CD", u""},  {u"CD", u"MF_CD", u""}, {u"CD", u"WN_OW", u"N1;"}, {u"BR", u"", u""},
      {u"BR", u"", u"N1;"}, {u"MF", u"", u""},      {u"XX", u"", u""},
  };
  for (const auto& c : cases) {
    for (int wrap : {0, 1}) {
      const std::string name = utlBstring(c.code).ToUtf8() + " " + utlBstring(c.redirect).ToUtf8() + " " +
                               utlBstring(c.before).ToUtf8() + " wrap " + std::to_string(wrap);
      cycle.codes = c.redirect;
      log.clear();
      utlBstring byCode = c.before;
      e.blocks.RunBlock(c.code, byCode, wrap, 1);
      const std::vector<std::string> logByCode = log;
      log.clear();
      utlBstring found = c.before;
      e.blocks.RunFoundBlock(*e.blocks.Find(c.code), c.code, found, wrap, 1);
      EXPECT_EQ(found, byCode) << name;
      EXPECT_EQ(log, logByCode) << name;
      if (wrap) continue;
      // A command of the program takes the same road without divisions.
      log.clear();
      utlBstring command = c.before;
      e.blocks.RunCommand(*e.blocks.Find(c.code), utlBstring(c.code), command, 1);
      EXPECT_EQ(command, byCode) << name;
      EXPECT_EQ(log, logByCode) << name;
    }
  }
  // The text of a stepped move is every step's, in order, after the caller's.
  utlBstring out = u"N1;";
  e.blocks.RunFoundBlock(*e.blocks.Find(u"BR"), u"BR", out, 0, 1);
  EXPECT_EQ(out, u"N1;G0;G1;G1;");
  // In a listing each step is a division of the code that made it.
  utlBstring listed = u"N1;";
  e.blocks.RunFoundBlock(*e.blocks.Find(u"BR"), u"BR", listed, 1, 1);
  EXPECT_EQ(listed,
            u"N1;<div blockCode=\"BR\"><pre>G0;</pre></div><div blockCode=\"LM\"><pre>G1;</pre></div>"
            u"<div blockCode=\"LM\"><pre>G1;</pre></div>");
}

// A command's code is the processor's current command, which a block may
// change while it runs (a script that runs another command): the road of a
// command reads it only where it cannot have changed, or from a copy.
TEST_F(RedirectTest, ACommandWhoseCodeChangesWhileItRunsRunsAsItsCode) {
  class Renaming : public CountingBlock {
   public:
    using CountingBlock::CountingBlock;
    void DoAction() override {
      CountingBlock::DoAction();
      // Longer than any short text: the code's storage goes.
      if (current) *current = u"a command code far longer than any two-letter one";
    }
    utlBstring* current = nullptr;
  };
  auto& renaming = e.Install<Renaming>(u"MF");
  renaming.log = &log;
  renaming.AddItem(e.Text(u"MF"));
  const struct {
    const char16_t* code;
    const char16_t* redirect;  // the cycle's codes
  } cases[] = {{u"MF", u""}, {u"CD", u"CD"}, {u"CD", u"MF_OW_CD"}, {u"CD", u"OW_MF"}};
  for (const auto& c : cases) {
    const std::string name = utlBstring(c.code).ToUtf8() + " " + utlBstring(c.redirect).ToUtf8();
    cycle.codes = c.redirect;
    renaming.current = nullptr;
    log.clear();
    utlBstring byCode;
    e.blocks.RunBlock(c.code, byCode, 0, 1);
    const std::vector<std::string> logByCode = log;
    utlBstring current = c.code;
    renaming.current = &current;
    log.clear();
    utlBstring command;
    e.blocks.RunCommand(*e.blocks.Find(c.code), current, command, 1);
    EXPECT_EQ(command, byCode) << name;
    EXPECT_EQ(log, logByCode) << name;
  }
}

TEST(corBlockMap, RapidMoveHandsItsStepsOnlyToAMoveBlock) {
  BlockEngine e;
  e.Install<qvtest::SteppingMove>(u"BR").steps = 2;
  e.Block(u"BR", {e.Text(u"G0")});
  e.Install<corBlockUnknown>(u"LM");  // a block without move logic
  e.Block(u"LM", {e.Text(u"G1")});
  utlBstring out;
  EXPECT_THROW(e.blocks.RunBlock(u"BR", out, 0, 1), utlReportedError);
  EXPECT_EQ(out, u"G0;");  // the text written so far stays
  EXPECT_EQ(e.output.errors.back().number, 1);
}

// The first move after a tool change goes on with the linear move's block
// when it cuts, with the rapid's when it is a rapid: LM's feed word has no
// place on a G0 block.
TEST(corBlockMap, AFirstMoveGoesOnWithTheBlockOfItsMotion) {
  for (const char16_t* motion : {u"RAP", u"LIN"}) {
    BlockEngine e;
    e.Install<qvtest::SteppingMove>(u"BR").steps = 3;
    e.Block(u"BR", {e.Text(u"BR")});
    e.Install<qvtest::SteppingMove>(u"RM");
    e.Block(u"RM", {e.Text(u"RM")});
    e.Install<qvtest::SteppingMove>(u"LM");
    e.Block(u"LM", {e.Text(u"LM")});
    e.Register(u"MM")->SetString(motion);
    utlBstring out;
    e.blocks.RunBlock(u"BR", out, 0, 1);
    EXPECT_EQ(out, utlBstring(motion) == u"RAP" ? u"BR;RM;RM;" : u"BR;LM;LM;") << utlBstring(motion).ToUtf8();
  }
}

TEST(corBlockMap, NestedTextIsWrappedUnlessItsCommandIsExecuting) {
  BlockEngine e;
  qvtest::ScriptDouble script;
  e.shared.ScriptDispatch = &script;
  e.Block(u"CO", {e.Text(u"M8")});
  e.Block(u"LT", {e.Text(u"T1")});
  e.blocks.Find(u"LT")->AdvancedFunction = u"tool_change";
  script.Returns(u"tool_change", u"");
  std::vector<std::u16string> texts;
  script.OnCall(u"tool_change", [&] {
    for (const char16_t* code : {u"LT", u"CO", u"PE"}) {
      utlBstring text;
      e.blocks.RunBlock(code, text, 1, 0);
      texts.push_back(text);
      // A command's road inside a block runs it once, as without divisions.
      utlBstring plain, command;
      e.blocks.RunBlock(code, plain, 0, 0);
      e.blocks.RunCommand(*e.blocks.Find(code), utlBstring(code), command, 0);
      EXPECT_EQ(command, plain);
    }
  });
  EXPECT_EQ(e.Run(u"LT", 1), u"");  // the function's own text is empty: no division
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"T1;", u"<div blockCode=\"CO\"><pre>M8;</pre></div>", u""}));
}

}  // namespace
