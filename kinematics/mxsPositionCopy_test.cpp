// Copies of axis sets into sets that exist already: whatever the target
// held, it ends as the source, letters and values.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kinematics/mxsPositionCopy.h"

namespace {

mtkMachineCoordSet Set(const char16_t* names, std::vector<double> values) {
  mtkMachineCoordSet set;
  set.names = names;
  set.values.assign(values.begin(), values.end());
  return set;
}

std::vector<double> Values(const mtkMachineCoordSet& set) { return {set.values.begin(), set.values.end()}; }

TEST(PositionCopyTest, AnAxisSetCopiedOverAnyTargetIsTheSource) {
  const mtkMachineCoordSet from = Set(u"XYZAC", {1.5, -2.25, 3e-13, 90.0, -0.0});
  const struct {
    const char* what;
    mtkMachineCoordSet to;
  } targets[] = {
      {"the same letters and size", Set(u"XYZAC", {0, 0, 0, 0, 0})},
      {"other letters of the same size", Set(u"XYZBC", {9, 9, 9, 9, 9})},
      {"fewer values", Set(u"XYZ", {7, 8, 9})},
      {"more values", Set(u"XYZACUV", {1, 2, 3, 4, 5, 6, 7})},
      {"empty", Set(u"", {})},
  };
  for (const auto& each : targets) {
    SCOPED_TRACE(each.what);
    mtkMachineCoordSet to = each.to;
    mxsCopyAxes(from, to);
    EXPECT_EQ(to.names, from.names);
    EXPECT_EQ(Values(to), Values(from));
    EXPECT_TRUE(std::signbit(to.values.back()));
  }
  // An empty source empties the target; a set copied onto itself stays.
  mtkMachineCoordSet to = from;
  mxsCopyAxes(Set(u"", {}), to);
  EXPECT_TRUE(to.names.empty());
  EXPECT_TRUE(to.values.empty());
  mtkMachineCoordSet self = from;
  mxsCopyAxes(self, self);
  EXPECT_EQ(Values(self), Values(from));
}

}  // namespace
