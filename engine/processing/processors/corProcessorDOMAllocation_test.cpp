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

}  // namespace
