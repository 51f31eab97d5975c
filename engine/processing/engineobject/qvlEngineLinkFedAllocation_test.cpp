// A move's values handed to the fed engine under bindings, the coordinates
// as numbers in one call and the motion label as text: in steady state the
// hand-over touches no heap.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"

namespace {

using qvcom::S_OK;

// A started run with a move's names bound, X, Y, Z and the motion label:
// `hand` gives one move's values; `warmUp` moves find the registers and size
// what the engine keeps, then `moves` moves, X going up by 0.25 each, are
// counted; every hand-over must succeed.
class FedAllocationTest : public qvtest::EngineRunFixture {
 protected:
  template <class Hand>
  int AllocationsOfMoves(int warmUp, int moves, const Hand& hand) {
    AddBlocks();
    IQVLEngineProcessing& fed = *engine;
    IQVLEngineNumbers& numbers = *engine;
    EXPECT_EQ(fed.StartProcessing(u"part", u"MM", 0), S_OK);
    std::int32_t params[3] = {};
    std::int32_t label = 0;
    EXPECT_EQ(numbers.BindParam(u"X", &params[0]), S_OK);
    EXPECT_EQ(numbers.BindParam(u"Y", &params[1]), S_OK);
    EXPECT_EQ(numbers.BindParam(u"Z", &params[2]), S_OK);
    EXPECT_EQ(numbers.BindParam(u"MM", &label), S_OK);
    double values[3] = {1.5, -2.25, 0.5};
    bool given = true;
    for (int i = 0; i < warmUp; ++i) given = given && hand(numbers, params, values, label);
    const int before = qvtest::AllocationCount();
    for (int i = 0; i < moves; ++i) {
      values[0] += 0.25;
      given = given && hand(numbers, params, values, label);
    }
    const int allocations = qvtest::AllocationCount() - before;
    EXPECT_TRUE(given);
    EXPECT_EQ(engine->RegisterMap->GetRegister(u"X")->GetReal(0), 1.5 + 0.25 * moves);
    fed.AbortProcessing();
    return allocations;
  }
};

TEST_F(FedAllocationTest, AMovesNumbersAndLabelAllocateNothingInSteadyState) {
  // The values of one open command, given again and again.
  bool begun = false;
  const auto give = [&](IQVLEngineNumbers& numbers, const std::int32_t* params, const double* values,
                        std::int32_t label) {
    if (!begun) begun = static_cast<IQVLEngineProcessing&>(*engine).BeginCommand(u"LM") == S_OK;
    return begun && numbers.AddRealParams(params, values, 3) == S_OK && numbers.AddTextParam(label, u"LIN") == S_OK;
  };
  EXPECT_EQ(AllocationsOfMoves(1, 100, give), 0);
}

TEST_F(FedAllocationTest, MovesInCombinedCallsAllocateNothingInSteadyState) {
  // Each move: its label command, then the move with its coordinates, each
  // ending the command before it. Past the output's first whole blocks
  // written, which size its buffers.
  bool open = false;
  const auto move = [&](IQVLEngineNumbers& numbers, const std::int32_t* params, const double* values,
                        std::int32_t label) {
    const bool given = numbers.NextCommandWithText(open, u"MM", label, u"LIN") == S_OK &&
                       numbers.NextCommandWithReals(1, u"LM", params, values, 3) == S_OK;
    open = true;
    return given;
  };
  EXPECT_EQ(AllocationsOfMoves(2000, 1000, move), 0);
}

}  // namespace
