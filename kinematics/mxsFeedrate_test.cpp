// Feed-rate recalculation of one step, by mode and within the limits.
#include <cmath>

#include <gtest/gtest.h>

#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsProcessor.h"

namespace {

using V = matVector3D;

// Only the machine point mode reads the output point, so the other rows leave it at the origin.
mtkPosition At(const V& point, const V& vector, const V& outputPoint = {}) {
  mtkPosition position;
  position.space.point = point;
  position.space.vector = vector;
  position.outputPoint = outputPoint;
  return position;
}

TEST(RecalculateFeedrate, ByModeAndLimits) {
  // The tolerances are global, so they are set here for the row whose step of 0.0005 must fall
  // below the linear one.
  matGlobalTolerances().SetDefaults();
  const V up(0, 0, 1), side(1, 0, 0);
  const struct {
    const char* what;
    std::int32_t mode;  // as stored: interface mode + 1
    double coefficient, minimum, maximum, base;
    mtkPosition previous, current;
    double expected;
  } cases[] = {
      {"machine point: output 5 for tool 2", 2, 1, 0, 1000, 100, At({0, 0, 0}, up, {0, 0, 0}),
       At({2, 0, 0}, up, {3, 4, 0}), 250},
      {"time feed over 4", 3, 1, 0, 100, 100, At({0, 0, 0}, up), At({0, 4, 0}, up), 25},
      {"time feed with a quarter turn", 4, 1, 0, 1000, 100, At({0, 0, 0}, up), At({0, 0, 0}, side),
       100 / std::sqrt(2.0)},
      {"turn without its coefficient", 4, 0, 10, 1000, 100, At({0, 0, 0}, up), At({0, 0, 0}, side), 0},
      {"nothing changes", 3, 1, 0, 0, 100, At({1, 1, 1}, up), At({1, 1, 1}, up), 100},
      {"a step below the tolerance keeps the base outside the limits", 3, 1, 200, 500, 100, At({0, 0, 0}, up),
       At({0.0005, 0, 0}, up), 100},
      {"limits as reset clamp to 0", 1, 1, 0, 0, 100, At({0, 0, 0}, up), At({5, 0, 0}, up), 0},
      {"no mode: the base within the limits", 0, 1, 0, 1000, 100, At({0, 0, 0}, up), At({5, 0, 0}, up), 100},
      {"raised to the minimum", 3, 1, 10, 1000, 100, At({0, 0, 0}, up), At({1000, 0, 0}, up), 10},
      {"cut to the maximum", 3, 1, 0, 50, 100, At({0, 0, 0}, up), At({1, 0, 0}, up), 50},
      {"a base of 0", 3, 1, 10, 1000, 0, At({0, 0, 0}, up), At({1, 0, 0}, up), 0},
      {"no previous direction", 3, 1, 0, 10, 100, At({0, 0, 0}, {0, 0, 0}), At({1, 0, 0}, up), 100},
      {"machine point, turn in place: the maximum", 2, 1, 0, 700, 100, At({0, 0, 0}, up), At({0, 0, 0}, side), 700},
      {"time feed, turn in place: the maximum", 3, 1, 0, 700, 100, At({0, 0, 0}, up), At({0, 0, 0}, side), 700},
  };
  // Some rows traced: an output path of 5 for a tool path of 2 gives 100 · 5 / 2 = 250. A time
  // feed over 1000 gives 0.1, which the minimum raises to 10. The step of 0.0005 returns 100
  // although the minimum is 200, because it leaves before the limits are applied.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new processor for each row keeps one row's settings out of the next.
    mxsProcessor processor(nullptr);
    processor.reader.configuration.feedrateMode = c.mode;
    processor.reader.configuration.feedrateCoefficient = c.coefficient;
    processor.reader.configuration.feedrateLimits = {c.minimum, c.maximum};
    EXPECT_NEAR(processor.RecalculateFeedrate(c.previous, c.current, c.base), c.expected, 1e-12);
  }
}

// Bases of 0 and -1 give way to the default of 60, and the time feed over a distance of 3 makes
// that 20; a base of 90 is used as it is and gives 30.
TEST(RecalculateFeedrate, ASequenceEntryTakesTheDefaultFeedForAMissingBase) {
  mxsProcessor processor(nullptr);
  processor.reader.configuration.feedrateMode = 3;
  processor.reader.configuration.feedrateLimits = {0, 1000};
  processor.defaultFeedrate = 60;
  mxsLinearizationSequence::Slot& slot = processor.sequence.Next();
  // The slot's last position serves as the start of the step, so that the appended entry has a
  // predecessor to be measured from.
  mxsLinearizationSequence::Last(slot) = At({0, 0, 0}, {0, 0, 1});
  const auto entry = processor.sequence.Append(slot, At({3, 0, 0}, {0, 0, 1}));
  // The same entry is recalculated each time; the result depends on the base and the two
  // positions, not on the feed stored by the pass before.
  for (double base : {0.0, -1.0, 90.0}) {
    processor.RecalculateSequenceFeedrates(entry, base);
    EXPECT_DOUBLE_EQ(mxsLinearizationSequence::ValueOf(entry).feedRate, (base > 0 ? base : 60) / 3);
    EXPECT_EQ(mxsLinearizationSequence::ValueOf(entry).computed, 1);
  }
}

}  // namespace
