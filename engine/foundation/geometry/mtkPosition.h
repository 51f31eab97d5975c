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
//
// Copies are record copies: the copy's `initial` is the source's current
// value and its limit state is derived afresh from the limits; a locked
// source gives a locked copy with the same value.
class mtkJointCoord {
 public:
  utlBstring name;       // the joint's name
  double value = 0.0;    // radians for a rotary axis
  double initial = 0.0;  // the value it was defined with
  double maximum = 0.0;
  double minimum = 0.0;
  std::int32_t type = mtkJointNone;        // mtkJointType
  std::int32_t locked = 0;                 // while set, the value does not change
  std::int32_t limitState = mtkUnlimited;  // mtkLimitState

  // The band around each limit that still counts as within it.
  static constexpr double kLimitBand = 1e-12;

  mtkJointCoord() = default;
  mtkJointCoord(const mtkJointCoord& source) { CopyRecord(source); }
  mtkJointCoord& operator=(const mtkJointCoord& source) {
    if (this != &source) CopyRecord(source);
    return *this;
  }

  // Empty name, all four values 0, type 0, unlocked, unlimited. Inline: a
  // move clears most records of the positions it writes.
  void Clear() {
    name.clear();
    value = initial = maximum = minimum = 0.0;
    type = mtkJointNone;
    locked = 0;
    limitState = mtkUnlimited;
  }
  // Defines the coordinate: `initial` and the value become `value` (set even
  // when `locked`, which is stored last). Unlimited when the type is 0 or
  // maximum < minimum.
  void Define(const utlBstring& axisName, std::int32_t axisType, double axisValue, double axisMinimum,
              double axisMaximum, std::int32_t isLocked);
  // Ignored while locked; otherwise stores v and re-evaluates the limit
  // state. Inline: posing a chain sets values by the dozen.
  void SetValue(double v) {
    if (locked != 0) return;
    if (limitState != mtkUnlimited) limitState = LimitStateOf(v);
    value = v;
  }
  // A record copy of `source` given the value v (its `initial` too); a
  // locked source keeps its own value. The same as a record copy, then
  // SetValue(v), then a record copy of that; `source` may be this record.
  void CopyRecordWithValue(const mtkJointCoord& source, double v);
  // A copy of a whose value is set to a.value − b.value (a locked a keeps its value).
  static mtkJointCoord Difference(const mtkJointCoord& a, const mtkJointCoord& b);

  // How tightly the value sits between the limits: 1 in the middle, growing
  // towards either limit, 1e10 at one, above 1e10 beyond; 0 when unlimited.
  double LimitFactor() const;
  // Brings v onto a limit it misses by at most 1e-12; 0 when v lies further
  // outside (v then stays), else 1.
  int FitLimits(double& v) const;
  // For a rotary coordinate: v moved by whole turns to within π of
  // `reference`, then FitLimits. 0 for other coordinates (v stays), and for
  // values that are no finite number.
  int NormalizeNear(double& v, double reference) const;
  // v moved by one turn towards the limits when it lies outside them, then
  // FitLimits; whatever the type.
  int WrapIntoLimits(double& v) const;

 private:
  bool HasNoLimits() const { return type == mtkJointNone || maximum < minimum; }
  // The limit state of v; the coordinate must have limits.
  std::int32_t LimitStateOf(double v) const {
    if (v > maximum + kLimitBand) return mtkAboveMaximum;
    if (v < minimum - kLimitBand) return mtkBelowMinimum;
    return mtkWithinLimits;
  }
  void CopyRecord(const mtkJointCoord& source);
};

// The coordinates of a machine state: record i belongs to joint i of the
// chain; records of joints that a set does not carry have type 0. Copies
// are record copies (see mtkJointCoord).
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
  // Record copies of every record of the source.
  void Assign(const mtkInternalCoordSet& source) { *this = source; }
  // Each record becomes what a record copy of it gives: its `initial` is
  // its value.
  void SettleAsCopies() {
    for (auto& record : records) record.CopyRecordWithValue(record, record.value);
  }
  // Record copies of the source's records of a type other than 0; the
  // other records stay.
  void Merge(const mtkInternalCoordSet& source);
  // Reset, then record copies of the source's records of `axisType`, without
  // the locked ones unless includeLocked.
  void SelectType(const mtkInternalCoordSet& source, std::int32_t axisType, int includeLocked);
  int CountRotary() const;
  // The largest limit factor above 1.0 among the limited records (1.0 when
  // none exceeds it) and, when asked, its record's index (−1 when none).
  double MaxLimitFactor(int* index = nullptr) const;

  // Record-wise arithmetic of the simplex search; locked records keep their
  // values, limit states follow the new values.
  void Add(const mtkInternalCoordSet& other);
  void Subtract(const mtkInternalCoordSet& other);
  void Scale(double factor);
  // A copy of a with b added.
  static mtkInternalCoordSet Sum(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b);
  // out becomes the midpoint of a and b for a's records of a type other than
  // 0 (locked records keep a's value), and a + b for the others.
  static void Midpoint(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b, mtkInternalCoordSet& out);
  // SelectType(midpoint of a and b, axisType, 0), without working out the
  // records it leaves out; this may be a or b.
  void SelectMidpoint(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b, std::int32_t axisType);
  // What posing a chain at the midpoint of a and b reads
  // (mtkKinematicChain::SetCoordinates), and only that: the type and value of
  // the midpoint's linear and rotary records, locked ones too, and type 0 for
  // the others. The records' other fields stay as they stand, so the set
  // serves for posing only. This may be a or b.
  void SetPosedMidpoint(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b);
  // The sum of the squared differences of the twelve values.
  double Distance(const mtkInternalCoordSet& other) const;

 private:
  // The midpoint of a and b in the records `selected` takes by a's record; the others cleared.
  template <class Selected>
  void SelectMidpointWhere(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b, Selected selected);
};

// One machine position.
class mtkPosition {
 public:
  // The machine axis values for output. The transformer writes a set into
  // an engine-owned mtkMachineCoordSet as it would into this member, which is
  // why it comes first.
  mtkMachineCoordSet axes;
  mtkSpacePosition space;      // point = model tool point, vector = tool vector
  mtkInternalCoordSet coords;  // joint coordinates
  matVector3D outputPoint;     // the point output for the position
  std::int32_t singular = 0;   // the transformer snapped the tool vector to its singular direction
  std::int32_t computed = 0;   // the transformer has solved and completed the position
  double feedRate = 0.0;
  std::int32_t keep = 0;  // the position stays in the move's sequence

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
