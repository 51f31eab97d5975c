// Remembered results: recalled only for a key identical bit for bit, the
// oldest forgotten first.
#include "kinematics/mxsRecentResults.h"

#include <gtest/gtest.h>

namespace {

using V = matVector3D;

TEST(mxsRecentResults, RecallsOnlyABitIdenticalKeyAndForgetsTheOldestFirst) {
  mxsRecentResults<mxsExactNumber, int, 2> results;
  int computed = 0;
  const auto get = [&](double key) { return results.Get(mxsExactNumber{key}, [&] { return ++computed; }); };

  EXPECT_EQ(get(0.0), 1);
  EXPECT_EQ(get(0.0), 1);   // recalled
  EXPECT_EQ(get(-0.0), 2);  // equal in value, not in bits
  EXPECT_EQ(get(0.0), 1);
  EXPECT_EQ(get(0.5), 3);  // takes the place of +0, the oldest
  EXPECT_EQ(get(-0.0), 2);
  EXPECT_EQ(get(0.0), 4);
  results.Clear();
  EXPECT_EQ(get(0.5), 5);
}

TEST(mxsRecentAngles, AnswersAsAngleToDoes) {
  mxsRecentAngles angles;
  const V a(1, 0, 0), b(0, 1, 1), c(-0.0, 1, 1);
  EXPECT_EQ(angles.AngleTo(a, b), a.AngleTo(b));
  EXPECT_EQ(angles.AngleTo(b, a), b.AngleTo(a));
  EXPECT_EQ(angles.AngleTo(a, b), a.AngleTo(b));
  EXPECT_EQ(angles.AngleTo(c, a), c.AngleTo(a));
  EXPECT_EQ(angles.AngleTo(V(), a), V().AngleTo(a));  // no direction: the undefined angle
}

}  // namespace
