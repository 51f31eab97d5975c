/*
 * Checks the value types behind a machine position: space positions, axis sets, joint coordinates,
 * whole positions and workplane records. ExpectCleared and ExpectReset spell out the reset state
 * field by field, and SomeCoord supplies a record that differs from it, so the reset tests fill an
 * object, reset it and compare. The interpolation test places two brackets a and b inside a move
 * from start to end, with numbers that tell the two modes apart.
 */
#include "engine/foundation/geometry/mtkPosition.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"

#include "engine/foundation/geometry/corWorkplaneData.h"
#include "engine/foundation/geometry/mtkMachineCoordSet.h"
#include "engine/foundation/geometry/mtkSpacePosition.h"

namespace {

using V = matVector3D;

void ExpectCleared(const mtkJointCoord& c) {
  EXPECT_TRUE(c.name.empty());
  EXPECT_EQ(c.value, 0.0);
  EXPECT_EQ(c.initial, 0.0);
  EXPECT_EQ(c.maximum, 0.0);
  EXPECT_EQ(c.minimum, 0.0);
  EXPECT_EQ(c.type, mtkJointNone);
  EXPECT_EQ(c.locked, 0);
  EXPECT_EQ(c.limitState, mtkUnlimited);
}

// Every field differs from the cleared state, so a field that Clear misses shows up. Assigning the
// result into a set makes a record copy, whose initial is the source's value 1.5 and not 0.5.
mtkJointCoord SomeCoord() {
  mtkJointCoord c;
  c.name = u"A";
  c.value = 1.5;
  c.initial = 0.5;
  c.maximum = 3.0;
  c.minimum = -3.0;
  c.type = mtkJointRotary;
  c.locked = 1;
  c.limitState = mtkWithinLimits;
  return c;
}

TEST(mtkSpacePosition, ConstructionResetAndTransform) {
  // A default object has zero directions, unlike Reset, which sets both to (0, 0, 1).
  mtkSpacePosition fresh;
  EXPECT_EQ(fresh.point, V());
  EXPECT_EQ(fresh.vector, V());
  EXPECT_EQ(fresh.secondVector, V());

  mtkSpacePosition p(V(1, 2, 3), V(1, 0, 0), V(0, 1, 0), 250.0);
  matFrame3D frame;
  frame.rotation = matMatrix3D(0, -1, 0, 1, 0, 0, 0, 0, 1);  // 90 degrees about Z
  frame.translation = V(10, 0, 0);
  // (1, 2, 3) turns to (−2, 1, 3) and then shifts by 10 in X; the direction is turned but not
  // shifted. A turned second vector would be (−1, 0, 0).
  p.Transform(frame);
  EXPECT_EQ(p.point, V(8, 1, 3));
  EXPECT_EQ(p.vector, V(0, 1, 0));
  EXPECT_EQ(p.secondVector, V(0, 1, 0));  // untouched
  EXPECT_EQ(p.feed, 250.0);

  p.Reset();
  ExpectNeutral(p);
  ExpectNeutral(mtkSpacePosition::Neutral());
}

TEST(mtkSpacePosition, InterpolateBetweenBracketsBlendsTheirDirections) {
  const mtkSpacePosition start(V(0, 0, 0), V(0, 0, 1), V(0, 0, 1), 0.0);
  const mtkSpacePosition end(V(10, 0, 0), V(1, 0, 0), V(1, 0, 0), 1.0);
  // The second directions of a and b point opposite ways, so their blend at 0.5 is zero and the
  // normalising step is skipped.
  const mtkSpacePosition a(V(2, 0, 0), V(0, 0, 1), V(0, 1, 0), 0.2);
  const mtkSpacePosition b(V(4, 2, 0), V(1, 0, 0), V(0, -1, 0), 0.4);
  // Blending (0, 0, 1) and (1, 0, 0) halfway gives (0.5, 0, 0.5), which normalises to this value
  // in X and Z.
  const double h = std::sqrt(0.5);

  mtkSpacePosition p(V(), V(), V(), 7.0);
  p.Interpolate(mtkSpacePosition::kBetweenBrackets, start, end, a, b, 0.5);
  ExpectNear(p.point, V(3, 1, 0), 1e-15);
  ExpectNear(p.vector, V(h, 0, h), 1e-15);
  EXPECT_EQ(p.secondVector, V(0, 0, 0));  // too short to normalise
  EXPECT_EQ(p.feed, 7.0);                 // kept

  // Mode 1: the feed is the parameter along the move; directions follow the move's ends.
  p.Interpolate(mtkSpacePosition::kAlongMove, start, end, a, b, 0.5);
  ExpectNear(p.point, V(3, 1, 0), 1e-15);
  // The feed is 0.5 · 0.2 + 0.5 · 0.4 = 0.3; this value, not t, then weights the move's ends: 0.7
  // · (0, 0, 1) + 0.3 · (1, 0, 0).
  EXPECT_DOUBLE_EQ(p.feed, 0.3);
  matVector3D expected(0.3, 0, 0.7);
  expected.Normalize();
  ExpectNear(p.vector, expected, 1e-15);
  ExpectNear(p.secondVector, expected, 1e-15);

  // Equal directions at a and b are taken as they are, whatever the ends.
  const mtkSpacePosition same(V(4, 0, 0), V(0, 0, 1), V(0, 1, 0), 0.4);
  p.Interpolate(mtkSpacePosition::kAlongMove, start, end, a, same, 0.25);
  // The feed becomes 0.75 · 0.2 + 0.25 · 0.4 = 0.25, but the ends' blend (0.25, 0, 0.75) goes
  // unused.
  EXPECT_EQ(p.vector, V(0, 0, 1));
  EXPECT_EQ(p.secondVector, V(0, 1, 0));
  EXPECT_DOUBLE_EQ(p.feed, 0.25);

  // The position may be one of its own brackets.
  mtkSpacePosition self = a;
  self.Interpolate(mtkSpacePosition::kBetweenBrackets, start, end, self, b, 1.0);
  // At t = 1 the weight of a is exactly 0 and b's direction already has unit length, so no
  // tolerance is needed.
  ExpectNear(self.point, b.point, 0);
  ExpectNear(self.vector, b.vector, 0);
}

TEST(mtkMachineCoordSet, ClearAndCopy) {
  mtkMachineCoordSet set;
  EXPECT_TRUE(set.names.empty());
  EXPECT_TRUE(set.values.empty());
  set.names = u"XYZAC";
  set.values = {1, 2, 3, 0.5, -0.5};
  mtkMachineCoordSet copy;
  // The old contents show that assignment replaces letters and values instead of adding to them.
  copy.names = u"B";
  copy.values = {7};
  copy = set;
  EXPECT_EQ(copy.names, u"XYZAC");
  EXPECT_EQ(copy.values, (std::deque<double>{1, 2, 3, 0.5, -0.5}));
  set.Clear();
  EXPECT_TRUE(set.names.empty());
  EXPECT_TRUE(set.values.empty());
  // Clearing the source leaves the copy whole, with one value per letter.
  EXPECT_EQ(copy.names.size(), copy.values.size());
}

TEST(mtkJointCoord, FreshAndClearedCoordinatesAreUnlimited) {
  ExpectCleared(mtkJointCoord());
  mtkJointCoord c = SomeCoord();
  c.Clear();
  ExpectCleared(c);
}

TEST(mtkInternalCoordSet, HoldsTwelveRecordsAndResetsThemAll) {
  mtkInternalCoordSet set;
  EXPECT_EQ(set.records.size(), 12u);
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) ExpectCleared(set[i]);
  // Fills the first and last records, to catch a reset that stops short at either end.
  set[0] = SomeCoord();
  set[11] = SomeCoord();
  set.Reset();
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) ExpectCleared(set[i]);
}

void ExpectReset(const mtkPosition& p) {
  EXPECT_TRUE(p.axes.names.empty());
  EXPECT_TRUE(p.axes.values.empty());
  ExpectNeutral(p.space);
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) ExpectCleared(p.coords[i]);
  EXPECT_EQ(p.outputPoint, V(0, 0, 0));
  EXPECT_EQ(p.singular, 0);
  EXPECT_EQ(p.computed, 0);
  EXPECT_EQ(p.feedRate, 0.0);
  EXPECT_EQ(p.keep, 0);
}

TEST(mtkPosition, ConstructionAndResetGiveTheResetValues) {
  mtkPosition p;
  ExpectReset(p);

  p.axes.names = u"XYZ";
  p.axes.values = {1, 2, 3};
  p.space = mtkSpacePosition(V(1, 1, 1), V(1, 0, 0), V(1, 0, 0), 100);
  p.coords[3] = SomeCoord();
  p.outputPoint = V(4, 5, 6);
  p.singular = p.computed = p.keep = 1;
  p.feedRate = 1200.0;

  mtkPosition copy = p;  // the engine receives whole positions by copy
  EXPECT_EQ(copy.axes.names, u"XYZ");
  EXPECT_EQ(copy.coords[3].name, u"A");
  EXPECT_EQ(copy.outputPoint, V(4, 5, 6));
  EXPECT_EQ(copy.feedRate, 1200.0);

  p.Reset();
  ExpectReset(p);
}

TEST(corWorkplaneData, ResetAssignAndSetWorkplane) {
  corWorkplaneData record;
  EXPECT_EQ(record.workplane.origin, V());
  EXPECT_EQ(record.workplane.axes, matMatrix3D());
  EXPECT_TRUE(record.machineCoords.names.empty());
  EXPECT_EQ(record.angles, V());

  // The rotation's entries are not round numbers, yet the checks below are exact, since the axes
  // are expected to be stored and copied as they are.
  matWorkplane3D turned(V(1, 2, 3), matMatrix3D::FromAngles(V(0, 0, 0.5)));
  record.SetWorkplane(turned);
  EXPECT_EQ(record.workplane.origin, turned.origin);
  EXPECT_EQ(record.workplane.axes, turned.axes);
  record.machineCoords.names = u"XYZB";
  record.machineCoords.values = {1, 2, 3, 0.25};
  record.angles = V(0, 0, 0.5);

  corWorkplaneData other;
  other.Assign(record);
  EXPECT_EQ(other.workplane.axes, turned.axes);
  EXPECT_EQ(other.machineCoords.names, u"XYZB");
  EXPECT_EQ(other.machineCoords.values.back(), 0.25);
  EXPECT_EQ(other.angles, V(0, 0, 0.5));

  record.Reset();
  EXPECT_EQ(record.workplane.origin, V());
  EXPECT_EQ(record.workplane.axes, matMatrix3D());
  EXPECT_TRUE(record.machineCoords.names.empty());
  EXPECT_TRUE(record.machineCoords.values.empty());
  EXPECT_EQ(record.angles, V());
  EXPECT_EQ(other.machineCoords.names, u"XYZB");  // a copy, not shared
}

}  // namespace
