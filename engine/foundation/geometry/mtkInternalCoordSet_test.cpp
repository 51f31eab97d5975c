/*
 * Checks the operations on a whole set of joint records with values that can be worked out by
 * hand. Most tests start from SampleSet, whose locked record shows which operations respect the
 * lock. The midpoint methods are also held against MidpointByCopies, a plain step-by-step model,
 * on the edge cases of AwkwardPair. Those runs are repeated with the result written over either
 * argument, since the methods work in place.
 */
#include <gtest/gtest.h>

#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/geometry/mtkPosition.h"

namespace {

// A set with a linear record 0 in [0, 10], a rotary record 2 in [−3, 3] and
// a locked linear record 5 in [0, 10]; the others unused.
mtkInternalCoordSet SampleSet(double linear, double rotary, double locked) {
  // Define takes name, type, value, minimum, maximum and lock, in that order. It sets the value of
  // a locked record too, which is how record 5 gets one.
  mtkInternalCoordSet set;
  set[0].Define(u"X", mtkJointLinear, linear, 0, 10, 0);
  set[2].Define(u"B", mtkJointRotary, rotary, -3, 3, 0);
  set[5].Define(u"Z", mtkJointLinear, locked, 0, 10, 1);
  return set;
}

TEST(mtkInternalCoordSet, CopiesAssignAndMergeAreRecordCopies) {
  mtkInternalCoordSet source = SampleSet(4, 1, 2);
  source[0].SetValue(6);
  const mtkInternalCoordSet copy(source);
  EXPECT_EQ(copy[0].value, 6);
  // The record was defined with 4, but the copy is expected to have the current value, 6, as its
  // initial one.
  EXPECT_EQ(copy[0].initial, 6);
  EXPECT_EQ(copy[5].locked, 1);

  mtkInternalCoordSet assigned;
  assigned.Assign(source);
  EXPECT_EQ(assigned[2].name, u"B");
  EXPECT_EQ(assigned[2].initial, 1);

  // Merging a set without used records changes nothing.
  mtkInternalCoordSet merged = SampleSet(1, 2, 3);
  merged.Merge(mtkInternalCoordSet());
  EXPECT_EQ(merged[0].value, 1);
  EXPECT_EQ(merged[2].value, 2);
  EXPECT_EQ(merged[5].value, 3);

  // Merging takes the used records of the source and keeps the others.
  mtkInternalCoordSet partial;
  // Only record 2 is used here, under another name, so the checks show that the whole record is
  // replaced and not just its value.
  partial[2].Define(u"C", mtkJointRotary, -1, -3, 3, 0);
  merged.Merge(partial);
  EXPECT_EQ(merged[0].value, 1);
  EXPECT_EQ(merged[2].name, u"C");
  EXPECT_EQ(merged[2].value, -1);
}

TEST(mtkInternalCoordSet, SelectTypeAndCountRotary) {
  const mtkInternalCoordSet source = SampleSet(4, 1, 2);
  EXPECT_EQ(source.CountRotary(), 1);

  // The target starts with used records, so those that are not selected pass only if they are
  // really cleared.
  mtkInternalCoordSet linear = SampleSet(9, 9, 9);
  linear.SelectType(source, mtkJointLinear, 0);
  EXPECT_EQ(linear[0].value, 4);
  EXPECT_EQ(linear[2].type, mtkJointNone);  // reset
  EXPECT_EQ(linear[5].type, mtkJointNone);  // locked, left out
  EXPECT_EQ(linear.CountRotary(), 0);

  linear.SelectType(source, mtkJointLinear, 1);
  EXPECT_EQ(linear[5].value, 2);

  mtkInternalCoordSet rotary;
  rotary.SelectType(source, mtkJointRotary, 0);
  EXPECT_EQ(rotary[0].type, mtkJointNone);
  EXPECT_EQ(rotary[2].value, 1);
}

TEST(mtkInternalCoordSet, MaxLimitFactorFindsTheTightestRecord) {
  // A start value that is no result, so the -1 below must have been written by the method.
  int index = 99;
  EXPECT_EQ(mtkInternalCoordSet().MaxLimitFactor(&index), 1.0);  // no limited record
  EXPECT_EQ(index, -1);

  // Only a factor above 1 is recorded, so records in the middle of their range leave the index at
  // -1.
  mtkInternalCoordSet set = SampleSet(5, 0, 5);  // every record in the middle: factor 1
  EXPECT_EQ(set.MaxLimitFactor(&index), 1.0);
  EXPECT_EQ(index, -1);

  // Within the limits the longer distance to a limit is divided by the shorter: (10 - 2) / (2 - 0)
  // = 4.
  set[0].SetValue(2);    // factor 4
  set[2].SetValue(2.5);  // (5.5 / 0.5) = 11
  EXPECT_EQ(set.MaxLimitFactor(&index), 11.0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(set.MaxLimitFactor(), 11.0);  // the index is optional

  // Beyond a limit the factor is 1e10 plus the overshoot, 12 - 10 = 2, which outweighs the 11 of
  // record 2.
  set[0].SetValue(12);  // above: 1e10 + 2
  EXPECT_EQ(set.MaxLimitFactor(&index), 1e10 + 2);
  EXPECT_EQ(index, 0);
}

TEST(mtkInternalCoordSet, ArithmeticLeavesLockedRecordsAndFollowsTheLimits) {
  mtkInternalCoordSet set = SampleSet(4, 1, 2);
  const mtkInternalCoordSet other = SampleSet(3, 1.5, 7);

  set.Add(other);
  EXPECT_EQ(set[0].value, 7);
  EXPECT_EQ(set[2].value, 2.5);
  EXPECT_EQ(set[5].value, 2);  // locked
  // Values are not clamped: 2.5 + 1.5 = 4 passes the maximum of 3 and only the limit state tells.
  // That is why the subtraction below gets back to 2.5.
  set.Add(other);
  EXPECT_EQ(set[2].value, 4);
  EXPECT_EQ(set[2].limitState, mtkAboveMaximum);

  set.Subtract(other);
  EXPECT_EQ(set[0].value, 7);
  EXPECT_EQ(set[2].value, 2.5);
  EXPECT_EQ(set[2].limitState, mtkWithinLimits);
  EXPECT_EQ(set[5].value, 2);

  set.Scale(-2);
  EXPECT_EQ(set[0].value, -14);
  EXPECT_EQ(set[0].limitState, mtkBelowMinimum);
  EXPECT_EQ(set[5].value, 2);

  // The sum starts as a copy of the first set, so that set's lock decides: record 5 stays 1
  // instead of 1 + 7 = 8.
  const mtkInternalCoordSet sum = mtkInternalCoordSet::Sum(SampleSet(1, 1, 1), other);
  EXPECT_EQ(sum[0].value, 4);
  EXPECT_EQ(sum[2].value, 2.5);
  EXPECT_EQ(sum[5].value, 1);
}

TEST(mtkInternalCoordSet, MidpointOfTheUsedRecords) {
  const mtkInternalCoordSet a = SampleSet(2, -1, 4);
  mtkInternalCoordSet b = SampleSet(8, 2, 6);
  b[7].Define(u"W", mtkJointLinear, 5, 0, 10, 0);  // unused in a: a + b
  mtkInternalCoordSet out;
  mtkInternalCoordSet::Midpoint(a, b, out);
  // (2 + 8) / 2 = 5 and (-1 + 2) / 2 = 0.5. The locked record 5 keeps 4, where the mean would be
  // 5.
  EXPECT_EQ(out[0].value, 5);
  EXPECT_EQ(out[0].name, u"X");
  EXPECT_EQ(out[2].value, 0.5);
  EXPECT_EQ(out[5].value, 4);  // locked: a's value
  EXPECT_EQ(out[7].value, 5);

  // The result may be written over one of the arguments.
  mtkInternalCoordSet self = a;
  mtkInternalCoordSet::Midpoint(self, b, self);
  EXPECT_EQ(self[0].value, 5);
  EXPECT_EQ(self[2].value, 0.5);
}

// The midpoint as record copies make it: a's records plus b's values, then
// each used record copied again and given the mean, then the whole set copied.
mtkInternalCoordSet MidpointByCopies(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b) {
  // Records unused in a keep this sum and are not halved, as in Midpoint.
  mtkInternalCoordSet result = mtkInternalCoordSet::Sum(a, b);
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
    if (a[i].type == mtkJointNone) continue;
    result[i] = a[i];
    // SetValue leaves a locked record alone, so the copy made just before keeps a's value there.
    result[i].SetValue((a[i].value + b[i].value) / 2.0);
  }
  mtkInternalCoordSet out;
  out = result;
  return out;
}

void ExpectSameRecords(const mtkInternalCoordSet& expected, const mtkInternalCoordSet& actual) {
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
    // Adds the record's index to a failure message, which the field checks alone would not give.
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].name, expected[i].name);
    EXPECT_EQ(actual[i].value, expected[i].value);
    EXPECT_EQ(actual[i].initial, expected[i].initial);
    EXPECT_EQ(actual[i].maximum, expected[i].maximum);
    EXPECT_EQ(actual[i].minimum, expected[i].minimum);
    EXPECT_EQ(actual[i].type, expected[i].type);
    EXPECT_EQ(actual[i].locked, expected[i].locked);
    EXPECT_EQ(actual[i].limitState, expected[i].limitState);
  }
}

// Values inside and beyond the limits, limits given backwards (unlimited),
// locked records used and unused, and unused records with values.
void AwkwardPair(mtkInternalCoordSet& a, mtkInternalCoordSet& b) {
  // Two midpoints fall outside the limits: record 0 gives (2 + 30) / 2 = 16 above 10, record 2
  // gives (-2.5 - 4) / 2 = -3.25 below -3.
  a = SampleSet(2, -2.5, 4);
  b = SampleSet(30, -4, 6);
  a[1].Define(u"A", mtkJointRotary, 1, 2, -2, 0);
  b[1].Define(u"A", mtkJointRotary, 7, 2, -2, 0);
  // Unused in a and used in b: a's type decides, so the result is the sum 3.75.
  a[3].Define(u"Q", mtkJointNone, 1.25, 0, 1, 0);
  b[3].Define(u"R", mtkJointLinear, 2.5, 0, 1, 0);
  // Unused and locked: the lock wins over the sum, and the value stays 3 instead of 12.
  a[4].Define(u"P", mtkJointNone, 3, 0, 1, 1);
  b[4].value = 9;
  a[6].Define(u"Y", mtkJointLinear, 10, 0, 10, 0);
  // The mean, 10 + 1e-12, lies a hair past the maximum, where two ways of finding the limit state
  // could easily differ.
  b[6].value = 10 + 2e-12;
  // Locked in a only: the result is a's 0.5, not the mean 1.
  a[8].Define(u"C", mtkJointRotary, 0.5, -3, 3, 1);
  b[8].Define(u"C", mtkJointRotary, 1.5, -3, 3, 0);
}

TEST(mtkInternalCoordSet, MidpointKeepsEveryFieldOfTheRecordCopies) {
  mtkInternalCoordSet a, b;
  AwkwardPair(a, b);
  const mtkInternalCoordSet expected = MidpointByCopies(a, b);
  EXPECT_EQ(expected[0].limitState, mtkAboveMaximum);  // the case is worth its name

  mtkInternalCoordSet out = SampleSet(9, 9, 9);
  mtkInternalCoordSet::Midpoint(a, b, out);
  ExpectSameRecords(expected, out);
  // Working copies, because a and b are needed unchanged for the next run.
  mtkInternalCoordSet overA = a;
  mtkInternalCoordSet::Midpoint(overA, b, overA);
  ExpectSameRecords(expected, overA);
  mtkInternalCoordSet overB = b;
  mtkInternalCoordSet::Midpoint(a, overB, overB);
  ExpectSameRecords(expected, overB);
}

TEST(mtkInternalCoordSet, SelectMidpointIsTheSelectionOfTheMidpoint) {
  mtkInternalCoordSet a, b;
  AwkwardPair(a, b);
  // Selecting mtkJointNone picks unused records such as 3, with its sum 3.75, while the locked
  // record 4 is cleared.
  for (const std::int32_t type : {mtkJointRotary, mtkJointLinear, mtkJointNone}) {
    SCOPED_TRACE(type);
    mtkInternalCoordSet midpoint;
    mtkInternalCoordSet::Midpoint(a, b, midpoint);
    mtkInternalCoordSet expected;
    expected.SelectType(midpoint, type, 0);

    mtkInternalCoordSet out = SampleSet(9, 9, 9);  // every record written over
    out.SelectMidpoint(a, b, type);
    ExpectSameRecords(expected, out);
    mtkInternalCoordSet overA = a;
    overA.SelectMidpoint(overA, b, type);
    ExpectSameRecords(expected, overA);
    mtkInternalCoordSet overB = b;
    overB.SelectMidpoint(a, overB, type);
    ExpectSameRecords(expected, overB);
  }
}

TEST(mtkInternalCoordSet, APosedMidpointHoldsTheTypesAndValuesOfTheMidpointsLinearAndRotaryRecords) {
  mtkInternalCoordSet a, b;
  AwkwardPair(a, b);
  mtkInternalCoordSet midpoint;
  mtkInternalCoordSet::Midpoint(a, b, midpoint);
  EXPECT_EQ(midpoint[5].locked, 1);  // a locked record is posed too, at a's value
  EXPECT_EQ(midpoint[8].locked, 1);
  const auto expectPosed = [&](const mtkInternalCoordSet& posed) {
    for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) {
      SCOPED_TRACE(i);
      const mtkJointCoord& record = midpoint[i];
      // Only type and value are compared, because SetPosedMidpoint writes nothing else; for the
      // other records it sets just the type, and their value is left over from before.
      if (record.type == mtkJointLinear || record.type == mtkJointRotary) {
        EXPECT_EQ(posed[i].type, record.type);
        EXPECT_TRUE(matIsIdentical(posed[i].value, record.value));
      } else {
        EXPECT_EQ(posed[i].type, mtkJointNone);
      }
    }
  };
  mtkInternalCoordSet out = SampleSet(9, 9, 9);  // types and values written over
  out.SetPosedMidpoint(a, b);
  expectPosed(out);
  mtkInternalCoordSet overA = a;
  overA.SetPosedMidpoint(overA, b);
  expectPosed(overA);
  mtkInternalCoordSet overB = b;
  overB.SetPosedMidpoint(a, overB);
  expectPosed(overB);
}

TEST(mtkInternalCoordSet, DistanceSumsTheSquaredDifferences) {
  EXPECT_EQ(SampleSet(1, 2, 3).Distance(SampleSet(1, 2, 3)), 0.0);
  // No root is taken, so the result is 25 and not 5.
  EXPECT_EQ(SampleSet(4, 2, 3).Distance(SampleSet(1, -2, 3)), 25.0);  // 3² + 4²
}

}  // namespace
