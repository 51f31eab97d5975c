// The document walk reads the parameters of every move from the model: in
// steady state that reading must not touch the heap.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

TEST(DocumentWalkAllocation, ReadingAMovesParametersAllocatesNothingInSteadyState) {
  qvtest::ProcessorHarness h;
  h.engine.RegisterMap->CreateRegister(u"QS", corRegisterMap::kPlain, corRegBase::kString, 0, 0);
  qvxml::Document model;
  // Numbers as the translator writes them, a parameter no register takes,
  // the layout of a pretty-printed file, a text in a CDATA section, and two
  // prefixed names that take turns in one slot of the name table; commands
  // of two codes.
  ASSERT_TRUE(model.LoadXml(
      u"<PROGRAM xmlns:dt='urn:schemas-microsoft-com:datatypes' xmlns:p='urn:p' xmlns:q='urn:q'><LM>\n"
      u"  <X dt:dt='r8'>-0.48602000000000000979</X><Y dt:dt='r8'>4.5</Y>\n  <Z>0.5</Z><QQ>7</QQ><!-- note -->"
      u"</LM><MM><QS><![CDATA[LIN]]></QS><p:QR>1</p:QR><q:QR>2</q:QR><QS>RAPID</QS></MM></PROGRAM>"));
  const qvxml::Node move = model.DocumentElement().FirstChild();
  const qvxml::Node mode = move.NextSibling();
  // Binds the names, sizes the buffers.
  h.engine.ProcessCommand(move);
  h.engine.ProcessCommand(mode);
  const int before = qvtest::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    h.engine.ProcessCommand(move);
    h.engine.ProcessCommand(mode);
  }
  EXPECT_EQ(qvtest::AllocationCount() - before, 0);
  EXPECT_EQ(h.engine.RegisterMap->GetRegister(u"Y")->GetReal(0), 4.5);
  EXPECT_EQ(h.engine.RegisterMap->GetRegister(u"QS")->GetString(0), u"RAPID");
  EXPECT_EQ(h.engine.CurrentCommand, u"MM");
}

// The walk before the run reads every command of the model: the heap grows
// only with the list of commands, never per command.
TEST(DocumentWalkAllocation, TheScanBeforeTheRunAllocatesNothingPerCommand) {
  const auto allocations = [](int moves) {
    std::u16string text = u"<PROGRAM><PS/><TP><TM>2</TM></TP><LT><TS>A</TS></LT>";
    for (int i = 0; i < moves; ++i) text += u"<LM><X>1</X><Y>2</Y><!-- c --><TM>0.5</TM></LM>\n";
    text += u"<PE/></PROGRAM>";
    qvxml::Document model;
    EXPECT_TRUE(model.LoadXml(text));
    qvtest::ProcessorHarness h;
    qvxml::NodeList commands;
    h.engine.ScanModel(&model);  // the registers and lists as after a first run
    const int before = qvtest::AllocationCount();
    h.engine.ScanModel(&model, &commands);
    const int count = qvtest::AllocationCount() - before;
    EXPECT_EQ(commands.Length(), static_cast<std::size_t>(moves) + 4);
    return count;
  };
  // Ten times the commands: a few more steps of the list's growth.
  EXPECT_LE(allocations(2000) - allocations(200), 8);
}

}  // namespace
