/*
 * Checks the value, limit and turn arithmetic of a joint coordinate. The tests build their
 * coordinates through one helper that calls Define, so limit state and initial value are derived
 * by the class and not set by hand. Tables of cases then probe each rule at its edges: just inside
 * and just outside the 1e-12 limit band, maximum below minimum, a locked value, and input that is
 * infinite or no number. Expected values are compared exactly where the arithmetic is exact and
 * with a tolerance where turns of 2π are rounded.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/mtkPosition.h"

namespace {

constexpr double pi = std::numbers::pi;

// Define takes the value before it applies the lock, so a coordinate built here with `locked` = 1
// still holds `value`.
mtkJointCoord Coord(double value, double minimum, double maximum, std::int32_t type = mtkJointLinear,
                    std::int32_t locked = 0) {
  mtkJointCoord c;
  c.Define(u"A", type, value, minimum, maximum, locked);
  return c;
}

TEST(mtkJointCoord, DefineAndSetValueEvaluateTheLimitsWithABand) {
  const struct {
    const char* name;
    double minimum, maximum;
    std::int32_t type;
    double value;
    std::int32_t state;
  } cases[] = {
      {"inside", 0, 10, mtkJointLinear, 5, mtkWithinLimits},
      {"on the band above", 0, 10, mtkJointLinear, 10 + 1e-12, mtkWithinLimits},
      {"beyond the band above", 0, 10, mtkJointLinear, 10 + 2e-12, mtkAboveMaximum},
      {"beyond the band below", 0, 10, mtkJointLinear, -2e-12, mtkBelowMinimum},
      {"on the band below", 0, 10, mtkJointLinear, -1e-12, mtkWithinLimits},
      {"maximum below minimum", 2, 1, mtkJointLinear, 100, mtkUnlimited},
      {"type 0", 0, 10, mtkJointNone, 100, mtkUnlimited},
      {"a single allowed value", 3, 3, mtkJointRotary, 3, mtkWithinLimits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const mtkJointCoord defined = Coord(c.value, c.minimum, c.maximum, c.type);
    EXPECT_EQ(defined.value, c.value);  // stored whatever the limits say
    EXPECT_EQ(defined.initial, c.value);
    EXPECT_EQ(defined.limitState, c.state);

    // Starting from the minimum separates the two fields: SetValue must move `value` and the limit
    // state but leave `initial` where Define put it.
    mtkJointCoord set = Coord(c.minimum, c.minimum, c.maximum, c.type);
    set.SetValue(c.value);
    EXPECT_EQ(set.value, c.value);
    EXPECT_EQ(set.initial, c.minimum);
    EXPECT_EQ(set.limitState, c.state);
  }
}

TEST(mtkJointCoord, ALockedCoordinateKeepsItsValue) {
  mtkJointCoord c = Coord(4, 0, 10, mtkJointRotary, 1);
  EXPECT_EQ(c.value, 4);  // set before the lock
  EXPECT_EQ(c.locked, 1);
  // 20 lies above the maximum of 10, so a value that slipped past the lock would also show as a
  // changed limit state.
  c.SetValue(20);
  EXPECT_EQ(c.value, 4);
  EXPECT_EQ(c.limitState, mtkWithinLimits);
}

TEST(mtkJointCoord, CopiesAreRecordCopies) {
  mtkJointCoord source = Coord(1, 0, 5, mtkJointRotary);
  source.SetValue(3);
  source.limitState = mtkAboveMaximum;  // stale: the copy derives it afresh
  source.locked = 1;
  const mtkJointCoord copy(source);
  EXPECT_EQ(copy.name, u"A");
  EXPECT_EQ(copy.type, mtkJointRotary);
  EXPECT_EQ(copy.value, 3);
  EXPECT_EQ(copy.initial, 3);  // the source's value, not its initial
  EXPECT_EQ(copy.minimum, 0);
  EXPECT_EQ(copy.maximum, 5);
  EXPECT_EQ(copy.limitState, mtkWithinLimits);
  EXPECT_EQ(copy.locked, 1);

  mtkJointCoord assigned = Coord(9, 0, 1);
  // Assignment derives the state from the value it takes over: 7 against a maximum of 5 is above
  // the limits, whatever the target held before.
  assigned = Coord(7, 0, 5);
  EXPECT_EQ(assigned.value, 7);
  EXPECT_EQ(assigned.limitState, mtkAboveMaximum);
  assigned = assigned;  // NOLINT: self-assignment keeps the record
  EXPECT_EQ(assigned.value, 7);

  // A maximum (0) below the minimum (5) means no limits, so the copy must ask for that case first;
  // comparing 7 with 0 would report it as above the maximum.
  const mtkJointCoord unlimited = Coord(7, 5, 0);
  EXPECT_EQ(mtkJointCoord(unlimited).limitState, mtkUnlimited);

  mtkJointCoord cleared = source;
  cleared.Clear();
  EXPECT_TRUE(cleared.name.empty());
  EXPECT_EQ(cleared.value, 0);
  EXPECT_EQ(cleared.type, mtkJointNone);
  EXPECT_EQ(cleared.locked, 0);
  EXPECT_EQ(cleared.limitState, mtkUnlimited);
}

// Difference copies the first coordinate, which makes its value 8 the `initial`, and then sets 8 −
// 2 = 6 against the limits 0 to 10. The second coordinate gives nothing but its value. In the last
// check 1 − 5 = −4 falls below the minimum 0.
TEST(mtkJointCoord, DifferenceKeepsTheFirstCoordinatesLimits) {
  const mtkJointCoord d = mtkJointCoord::Difference(Coord(8, 0, 10), Coord(2, -100, 100));
  EXPECT_EQ(d.value, 6);
  EXPECT_EQ(d.initial, 8);
  EXPECT_EQ(d.maximum, 10);
  EXPECT_EQ(d.limitState, mtkWithinLimits);
  EXPECT_EQ(mtkJointCoord::Difference(Coord(1, 0, 10), Coord(5, 0, 10)).limitState, mtkBelowMinimum);
}

// Within the limits the factor is the longer distance to a limit divided by the shorter: for 2 in
// 0 to 10 that is 8 / 2 = 4, and 1 in the middle. On a limit it is 1e10, and beyond one the
// overshoot is added, so 11 gives 1e10 + 1. Equal limits give 1 and no limits give 0.
TEST(mtkJointCoord, LimitFactorGrowsTowardsEitherLimit) {
  const struct {
    double value, minimum, maximum, factor;
  } cases[] = {
      {5, 0, 10, 1},         {2, 0, 10, 4},         {8, 0, 10, 4}, {10, 0, 10, 1e10}, {0, 0, 10, 1e10},
      {11, 0, 10, 1e10 + 1}, {-3, 0, 10, 1e10 + 3}, {3, 3, 3, 1},  {1, 5, 0, 0},  // unlimited
  };
  for (const auto& c : cases)
    EXPECT_EQ(Coord(c.value, c.minimum, c.maximum).LimitFactor(), c.factor)
        << c.value << " in [" << c.minimum << ", " << c.maximum << "]";
}

// A refused value must come back unchanged, so `out` repeats `in` for each result 0. NaN fails
// every comparison in FitLimits and reaches the final refusal.
TEST(mtkJointCoord, FitLimitsTakesValuesWithinTheBandOntoTheLimit) {
  const mtkJointCoord c = Coord(5, 0, 10);
  const struct {
    double in;
    int result;
    double out;
  } cases[] = {
      {5, 1, 5},
      {-5e-13, 1, 0},
      {-2e-12, 0, -2e-12},
      {10 + 5e-13, 1, 10},
      {10 + 2e-12, 0, 10 + 2e-12},
      {0, 1, 0},
      {10, 1, 10},
      {std::numeric_limits<double>::quiet_NaN(), 0, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& k : cases) {
    double v = k.in;
    EXPECT_EQ(c.FitLimits(v), k.result) << k.in;
    if (std::isnan(k.out)) EXPECT_TRUE(std::isnan(v));
    else
      EXPECT_EQ(v, k.out) << k.in;
  }
}

// The value is brought within half a turn of the reference and then fitted to the limits. From 0
// towards 20 it takes three turns up, as 6π ≈ 18.85 is the first to come within π of 20. 1e12 lies
// past the stepping reach and is reduced by fmod first. The value 4.0 needs no turn but exceeds
// the limit π, so it is refused as it stands.
TEST(mtkJointCoord, NormalizeNearMovesRotaryValuesByWholeTurns) {
  const mtkJointCoord rotary = Coord(0, -pi, pi, mtkJointRotary);
  const mtkJointCoord wide = Coord(0, -100, 100, mtkJointRotary);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    const mtkJointCoord& coord;
    double in, reference;
    int result;
    double out;
  } cases[] = {
      {"one turn down", rotary, 7.0, 0.0, 1, 0.7168146928204138},
      {"one turn up", rotary, -7.0, 0.0, 1, -0.7168146928204138},
      {"already near", rotary, 1.0, 0.5, 1, 1.0},
      {"near a far reference", wide, 0.0, 20.0, 1, 6 * pi},
      {"outside the limits after turning", rotary, 4.0, 4.0, 0, 4.0},
      {"many turns", wide, 1e12, 0.0, 1, std::remainder(1e12, 2 * pi)},
      {"no number", wide, std::numeric_limits<double>::quiet_NaN(), 0.0, 0, 0.0},
      {"infinite", wide, inf, 0.0, 0, inf},
      {"infinite reference", wide, 1.0, -inf, 0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double v = c.in;
    EXPECT_EQ(c.coord.NormalizeNear(v, c.reference), c.result);
    if (std::isnan(c.in)) EXPECT_TRUE(std::isnan(v));
    else if (std::isinf(c.out))
      EXPECT_EQ(v, c.out);
    else
      EXPECT_NEAR(v, c.out, 1e-9);
  }
  double v = 7.0;
  // A coordinate that is not rotary is refused before the value is touched, so `v` is still 7.0
  // for the rotary check that follows.
  EXPECT_EQ(Coord(0, -pi, pi, mtkJointLinear).NormalizeNear(v, 0.0), 0);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(rotary.NormalizeNear(v, 0.0), 1);
  EXPECT_EQ(v, 0.7168146928204138);  // exact: one turn taken off
}

// The coordinates are linear on purpose: the function does not look at the type. It takes one turn
// at most, so 14 becomes about 7.72, still above π, and the result is 0 although the value has
// been changed.
TEST(mtkJointCoord, WrapIntoLimitsTurnsOnceWhateverTheType) {
  const struct {
    double in, minimum, maximum;
    int result;
    double out;
  } cases[] = {
      {4.0, -pi, pi, 1, 4.0 - 2 * pi},   {-4.0, -pi, pi, 1, -4.0 + 2 * pi},           {1.0, -pi, pi, 1, 1.0},
      {14.0, -pi, pi, 0, 14.0 - 2 * pi}, {pi + 5e-13, 0, pi, 0, pi + 5e-13 - 2 * pi},  // within the band above, yet
                                                                                       // turned
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in << " in [" << c.minimum << ", " << c.maximum << "]");
    double v = c.in;
    EXPECT_EQ(Coord(0, c.minimum, c.maximum, mtkJointLinear).WrapIntoLimits(v), c.result);
    EXPECT_NEAR(v, c.out, 1e-12);
  }
}

}  // namespace
