/*
 * Checks that each call returns the same shared object, that it starts out with the transformer's
 * defaults, and that changes made through one reference show through another.
 */
#include "kinematics/matGlobalTolerances.h"

#include <numbers>

#include <gtest/gtest.h>

namespace {

TEST(matGlobalTolerances, OneObjectHoldingTheTransformerDefaults) {
  matTolerances& tolerances = matGlobalTolerances();
  EXPECT_EQ(&tolerances, &matGlobalTolerances());
  EXPECT_EQ(tolerances.linear, 0.001);
  EXPECT_EQ(tolerances.angular, std::numbers::pi / 180.0 / 1000.0);  // 0.001 degree
  EXPECT_EQ(tolerances.parallelFactor, 1.0);
  EXPECT_EQ(tolerances.interpolationLinear, 0.001);
  EXPECT_EQ(tolerances.interpolationAngular, 0.0017453292519943296);

  // Changes through one reference are seen through every other, until the
  // defaults come back.
  tolerances.SetLinear(0.01);
  tolerances.SetParallelFactor(3.0);
  EXPECT_EQ(matGlobalTolerances().linear, 0.01);
  // The object outlives the test, so putting the defaults back also keeps the changed values from
  // leaking into later tests.
  matGlobalTolerances().SetDefaults();
  EXPECT_EQ(tolerances.linear, 0.001);
  EXPECT_EQ(tolerances.parallelFactor, 1.0);
}

}  // namespace
