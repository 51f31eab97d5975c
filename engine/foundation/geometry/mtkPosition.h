#pragma once
// Joint coordinates and machine positions, as the transformer produces them
// and the engine receives them. Their layouts are shared by both libraries
// (the transformer copies whole positions into engine objects); none of these
// classes has virtual operations.
#include <array>
#include <cstdint>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkMachineCoordSet.h"
#include "engine/foundation/geometry/mtkSpacePosition.h"
#include "engine/foundation/util/utlBstring.h"

// Kinds of a joint and of its coordinate.
enum mtkJointType : std::int32_t {
  mtkJointNone = 0,
  mtkJointRigid = 1,
  mtkJointRotary = 2,
  mtkJointLinear = 3,
};

// Where a coordinate's value stands against its limits.
enum mtkLimitState : std::int32_t {
  mtkWithinLimits = 0,
  mtkAboveMaximum = 1,
  mtkBelowMinimum = 2,
  mtkUnlimited = 3,
};

// One joint coordinate: an axis with its value, limits, kind and lock.
class mtkJointCoord {
 public:
  utlBstring name;           // the joint's name
  double value = 0.0;        // radians for a rotary axis
  double initial = 0.0;      // the value it was defined with
  double maximum = 0.0;
  double minimum = 0.0;
  std::int32_t type = mtkJointNone;         // mtkJointType
  std::int32_t locked = 0;                  // while set, the value does not change
  std::int32_t limitState = mtkUnlimited;   // mtkLimitState

  // Empty name, all four values 0, type 0, unlocked, unlimited.
  void Clear() { *this = mtkJointCoord(); }
};

// The coordinates of a machine state: record i belongs to joint i of the
// chain; records of joints that a set does not carry have type 0.
class mtkInternalCoordSet {
 public:
  static constexpr int kSize = 12;
  std::array<mtkJointCoord, kSize> records;

  mtkJointCoord& operator[](int i) { return records[static_cast<std::size_t>(i)]; }
  const mtkJointCoord& operator[](int i) const { return records[static_cast<std::size_t>(i)]; }

  // Every record cleared.
  void Reset() {
    for (auto& record : records) record.Clear();
  }
};

// One machine position.
class mtkPosition {
 public:
  // The machine axis values for output. The transformer writes a set into
  // an engine-owned mtkMachineCoordSet as it would into this member, which is
  // why it comes first.
  mtkMachineCoordSet axes;
  mtkSpacePosition space;     // point = model tool point, vector = tool vector
  mtkInternalCoordSet coords; // joint coordinates
  matVector3D outputPoint;    // the point output for the position
  std::int32_t singular = 0;  // the transformer snapped the tool vector to its singular direction
  std::int32_t computed = 0;  // the transformer has solved and completed the position
  double feedRate = 0.0;
  std::int32_t keep = 0;      // the position stays in the move's sequence

  mtkPosition() { Reset(); }

  // Empty axes, neutral space position, every coordinate cleared, output
  // point (0, 0, 0), the flags 0 and feed rate 0.
  void Reset() {
    axes.Clear();
    space.Reset();
    coords.Reset();
    outputPoint = matVector3D();
    singular = 0;
    computed = 0;
    feedRate = 0.0;
    keep = 0;
  }
};
