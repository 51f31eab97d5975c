// The document walk reads the parameters of every move from the model: in
// steady state that reading must not touch the heap.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/processing/processors/testing/ProcessorHarness.h"

namespace {

TEST(DocumentWalkAllocation, ReadingAMovesParametersAllocatesNothingInSteadyState) {
  qvtest::ProcessorHarness h;
  qvxml::Document model;
  // Numbers as the translator writes them, a parameter no register takes,
  // and the layout of a pretty-printed file.
  ASSERT_TRUE(model.LoadXml(
      u"<PROGRAM xmlns:dt='urn:schemas-microsoft-com:datatypes'><LM>\n  <X dt:dt='r8'>-0.48602000000000000979</X>"
      u"<Y dt:dt='r8'>4.5</Y>\n  <Z>0.5</Z><QQ>7</QQ><!-- note --></LM></PROGRAM>"));
  const qvxml::Node move = model.DocumentElement().FirstChild();
  h.engine.ReadParams(move);  // binds the names, sizes the buffers
  const int before = qvtest::AllocationCount();
  for (int i = 0; i < 100; ++i) h.engine.ReadParams(move);
  EXPECT_EQ(qvtest::AllocationCount() - before, 0);
  EXPECT_EQ(h.engine.RegisterMap->GetRegister(u"Y")->GetReal(0), 4.5);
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
