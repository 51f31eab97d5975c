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

TEST_F(FedAllocationTest, MovesInCombinedCallsAllocateNothingInSteadyState) {
  AddBlocks();
  IQVLEngineProcessing& fed = *engine;
  IQVLEngineNumbers& numbers = *engine;
  ASSERT_EQ(fed.StartProcessing(u"part", u"MM", 0), S_OK);
  std::int32_t params[3] = {};
  std::int32_t label = 0;
  ASSERT_EQ(numbers.BindParam(u"X", &params[0]), S_OK);
  ASSERT_EQ(numbers.BindParam(u"Y", &params[1]), S_OK);
  ASSERT_EQ(numbers.BindParam(u"Z", &params[2]), S_OK);
  ASSERT_EQ(numbers.BindParam(u"MM", &label), S_OK);
  double values[3] = {1.5, -2.25, 0.5};
  bool open = false;
  // Each move: its label command, then the move with its coordinates,
  // each ending the command before it.
  const auto move = [&] {
    const bool given = numbers.NextCommandWithText(open, u"MM", label, u"LIN") == S_OK &&
                       numbers.NextCommandWithReals(1, u"LM", params, values, 3) == S_OK;
    open = true;
    return given;
  };
  // Past the first registers' lookup and the output's first whole blocks
  // written, which size its buffers.
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(move());
  const int before = qvtest::AllocationCount();
  bool given = true;
  for (int i = 0; i < 1000; ++i) {
    values[0] += 0.25;
    given = given && move();
  }
  const int allocations = qvtest::AllocationCount() - before;
  EXPECT_TRUE(given);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(engine->RegisterMap->GetRegister(u"X")->GetReal(0), 251.5);
  fed.AbortProcessing();
}

}  // namespace
