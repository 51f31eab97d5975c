/*
 * Checks the clamping of feeds, the checks of the limits and the rounding when limits or decimals
 * change. The cases set Rapid directly instead of going through EnterRapid, so each shows one
 * maximum at a time.
 */
#include "engine/foundation/registers/corRegRate.h"

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

class RateTest : public ::testing::Test {
 protected:
  corSharedData shared;
  RecordingOutput output;
  corRegRate f{u"F", &shared, &output};
};

TEST_F(RateTest, AssignmentsAreClamped) {
  f.SetLimits(10, 5000, 1000);
  const struct {
    int rapid;
    double requested, assigned;
  } cases[] = {{0, 5, 10}, {0, 2000, 1000}, {0, 500, 500}, {1, 2000, 2000}, {1, 6000, 5000}, {0, -3, 10}};
  // The same request depends on the mode: 2000 is cut to 1000 for cutting but passes for rapid,
  // where the maximum is 5000. The requested value is kept unclamped in both.
  for (const auto& c : cases) {
    f.Rapid = c.rapid;
    f.SetReal(c.requested, 3, 0);
    EXPECT_EQ(f.GetReal(0), c.assigned) << c.requested << (c.rapid ? " rapid" : "");
    EXPECT_EQ(f.GetRequested(), c.requested);
  }
}

TEST_F(RateTest, MaximumOfZeroMeansNoLimit) {
  f.SetLimits(0, 0, 0);
  f.SetReal(123456.0, 3, 0);
  EXPECT_EQ(f.GetReal(0), 123456.0);
  f.Rapid = 1;
  EXPECT_EQ(f.Clamp(1e9), 1e9);
}

TEST_F(RateTest, LimitsAreChecked) {
  ExpectRaised(output, 26, [&] { f.SetReal(100, 3, 0); });
  // Against the minimum a maximum of 0 is compared as a plain number, so 10 > 0 raises 56 although
  // Clamp takes 0 as no limit.
  ExpectRaised(output, 56, [&] { f.SetLimits(10, 0, 1000); });
  ExpectRaised(output, 56, [&] { f.SetLimits(10, 5000, 0); });
  EXPECT_EQ(f.LimitsDefined(), 0);
}

TEST_F(RateTest, LimitsRaiseTheFeedToTheMinimumWithItsOwnDecimals) {
  // The last argument gives one decimal place, so the minimum 55.56 arrives as 55.6.
  f.SetFormat(1, u"F", u"", 0, 1);
  f.SetLimits(55.56, 5000, 1000);
  EXPECT_EQ(f.GetReal(0), 55.6);
  EXPECT_EQ(f.IsUpdated(0), 0);  // up to date, but never output
  f.SetUpdated(1, 0);
  EXPECT_EQ(f.IsUpdated(0), 1);

  // A feed above the minimum stays.
  corRegRate rs(u"RS", &shared, &output);
  // With all limits at 0 the feed of 200 is accepted unchanged; the later minimum of 100 is below
  // it and leaves it alone.
  rs.SetLimits(0, 0, 0);
  rs.SetReal(200, 3, 0);
  rs.SetLimits(100, 5000, 1000);
  EXPECT_EQ(rs.GetReal(0), 200);
}

TEST_F(RateTest, NewDecimalsRoundTheRequestedFeedWithinTheLimits) {
  f.SetLimits(10, 5000, 1000);
  // 999.96 is under the maximum and is kept; at one place it rounds up to 1000.0.
  f.SetReal(999.96, 3, 0);
  f.SetDecimals(1);
  EXPECT_EQ(f.GetReal(0), 1000.0);
  f.SetReal(2000, 3, 0);
  f.SetDecimals(0);
  EXPECT_EQ(f.GetReal(0), 1000.0);  // the requested 2000 is still beyond the cutting maximum
  EXPECT_EQ(f.GetDecimals(), 0);
}

TEST_F(RateTest, OnlyReals) {
  ExpectRaised(output, 69, [&] { f.GetLong(); });
  EXPECT_EQ(output.errors.back().args, (std::vector<std::u16string>{u"F", u"real", u"long"}));
  ExpectRaised(output, 70, [&] { f.SetString(u"1"); });
}

}  // namespace
