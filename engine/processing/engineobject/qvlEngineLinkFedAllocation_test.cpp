// A move's values handed to the fed engine under bindings, the coordinates
// as numbers in one call and the motion label as text: in steady state the
// hand-over touches no heap.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"

namespace {

using qvcom::S_OK;

class FedAllocationTest : public qvtest::EngineRunFixture {};

TEST_F(FedAllocationTest, AMovesNumbersAndLabelAllocateNothingInSteadyState) {
  AddBlocks();
  IQVLEngineProcessing& fed = *engine;
  IQVLEngineNumbers& numbers = *engine;
  ASSERT_EQ(fed.StartProcessing(u"part", u"MM", 0), S_OK);
  ASSERT_EQ(fed.BeginCommand(u"LM"), S_OK);
  std::int32_t params[3] = {};
  std::int32_t label = 0;
  ASSERT_EQ(numbers.BindParam(u"X", &params[0]), S_OK);
  ASSERT_EQ(numbers.BindParam(u"Y", &params[1]), S_OK);
  ASSERT_EQ(numbers.BindParam(u"Z", &params[2]), S_OK);
  ASSERT_EQ(numbers.BindParam(u"MM", &label), S_OK);
  double values[3] = {1.5, -2.25, 0.5};
  const auto give = [&] {
    return numbers.AddRealParams(params, values, 3) == S_OK && numbers.AddTextParam(label, u"LIN") == S_OK;
  };
  ASSERT_TRUE(give());  // finds the registers
  const int before = qvtest::AllocationCount();
  bool given = true;
  for (int i = 0; i < 100; ++i) {
    values[0] += 0.25;
    given = given && give();
  }
  const int allocations = qvtest::AllocationCount() - before;
  EXPECT_TRUE(given);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(engine->RegisterMap->GetRegister(u"X")->GetReal(0), 26.5);
  fed.AbortProcessing();
}

}  // namespace
