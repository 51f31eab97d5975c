// The retract-and-reconfigure settings.
#include <gtest/gtest.h>

#include "kinematics/mxsRetrReconfProcessor.h"

namespace {

TEST(RetractAndReconfigureSettings, ConfiguredRatesWinOverRatesOfferedLater) {
  mxsRetrReconfProcessor settings;
  settings.Configure(1, 0, 1, 2, 5.0, 0.2, 0.0, 200.0);
  // The retract rate was configured as 0.0, which counts as not set, so the 500 offered here fills
  // it. The plunge rate is already 200, so the offered 300 is dropped.
  settings.CoDetermineRates(500.0, 300.0);
  EXPECT_EQ(settings.retractRate, 500.0);
  EXPECT_EQ(settings.plungeRate, 200.0);
  EXPECT_EQ(settings.minimisation, 1);
  EXPECT_EQ(settings.rotationsLimit, 2);
  EXPECT_EQ(settings.withdrawal, 5.0);
  EXPECT_EQ(settings.plungeCoefficient, 0.2);
}

TEST(RetractAndReconfigureSettings, MinimisationNeedsARetractAndSwitchingOffKeepsTheRest) {
  mxsRetrReconfProcessor settings;
  settings.Configure(1, 1, 1, 1, 3.0, 0.5, -1.0, -1.0);
  EXPECT_EQ(settings.minimisation, 0);
  // This call carries different values for every setting, yet only the enabled flag may change:
  // withoutRetract stays 1 and the withdrawal stays 3.0 from the call before.
  settings.Configure(0, 0, 1, 9, 7.0, 0.9, 1.0, 1.0);
  EXPECT_EQ(settings.enabled, 0);
  EXPECT_EQ(settings.withoutRetract, 1);
  EXPECT_EQ(settings.withdrawal, 3.0);
  settings.ResetSettings();
  EXPECT_EQ(settings.withdrawal, -1.0);
  EXPECT_EQ(settings.plungeCoefficient, 0.1);
  EXPECT_EQ(settings.state, mxsRetrReconfProcessor::kIdle);
}

}  // namespace
