/*
 * Rebuilds what a kinematic chain derives from its joint list, and checks the joints' limits.
 * Update walks the chain once to sort the joints into lists and link each to the next, then has
 * the initial position measured with the axes at zero and puts their values back. CheckLimits
 * depends on the links Update computes, and returns 0 for a chain that lacks them. Both report a
 * broken chain through Fail, which raises an error.
 */
#include "engine/foundation/geometry/mtkKinematicChain.h"

#include <cstddef>

#include "compat/text/numbers.h"
#include "engine/foundation/geometry/mtkReportText.h"

namespace {

// Only exactly three linear axes with up to three rotary ones have a type. Two linear and two
// rotary axes give 0 although they are four in all.
std::int32_t KinematicTypeOf(int linearCount, int rotaryCount) {
  if (linearCount != 3) return 0;
  switch (rotaryCount) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 5;
    case 3: return 9;
    default: return 0;
  }
}

bool HasZeroDirection(const mtkJoint& joint) { return joint.definition.vector.IsZero(matZeroTolerance); }

}  // namespace

// The valid flag drops first and returns only on the last lines, so an error raised on the way
// leaves the chain marked invalid.
int mtkKinematicChain::Update() {
  ++structureSerial_;
  valid = 0;
  if (joints.size() > static_cast<std::size_t>(kMaxJoints))
    Fail(621, u"Machine kinematics has %1 elements, more than the %2 supported.",
         qvtext::FormatIntU16(static_cast<std::int64_t>(joints.size())).c_str(),
         qvtext::FormatIntU16(kMaxJoints).c_str());

  matFrame3D inverse;  // carries machine coordinates into the frame after the joints so far
  allAxes.clear();
  linearAxes.clear();
  rotaryAxes.clear();
  axes.Clear();
  pivot = gaugeFace = nullptr;
  int linearCount = 0, rotaryCount = 0;

  for (std::size_t i = 0; i < joints.size(); ++i) {
    mtkJoint& joint = *joints[i];
    const utlBstring& name = joint.coordinate.name;
    if (HasZeroDirection(joint)) Fail(619, u"Axis vector for axis '%1' has zero normal", name.c_str());

    const std::int32_t type = joint.coordinate.type;
    std::int32_t typed = 0;
    if (type == mtkJointLinear || type == mtkJointRotary) {
      typed = type == mtkJointLinear ? ++linearCount : ++rotaryCount;
      allAxes.push_back(joints[i]);
      (type == mtkJointLinear ? linearAxes : rotaryAxes).push_back(joints[i]);
      // Names and values must stay parallel, so a letter and its value are added together, once
      // per letter. With A and A2 only the first adds an entry, yet both are in the axis lists.
      if (!name.empty() && axes.names.find(name[0]) == utlBstring::npos) {
        axes.names += name[0];
        axes.values.push_back(0.0);
      }
    } else if (name == u"GAUGE_FACE") {
      gaugeFace = joints[i];
    } else if (name == u"PIVOT") {
      // The pivot is the joint in front of this one, so a PIVOT at index 0 would read before the
      // start of the list.
      if (i == 0) Fail(623, u"Kinematic element 'PIVOT' has no element in front of it.");
      pivot = joints[i - 1];
    }

    joint.ComputeLink(typed, inverse, i + 1 < joints.size() ? joints[i + 1].get() : nullptr);
    joint.SetValue(joint.initialValue, type == mtkJointRotary ? mtkJoint::kUnitRadians : mtkJoint::kUnitAsIs);
    // Must follow ComputeLink, which needs the frame as it was before this joint; the next joint
    // then gets it with this link included.
    inverse.PreMultiplyByInverse(joint.link);
  }
  kinematicType = KinematicTypeOf(linearCount, rotaryCount);
  xAxis = FindJoint(u"X");
  yAxis = FindJoint(u"Y");
  zAxis = FindJoint(u"Z");

  framesValid = 0;
  mtkInternalCoordSet initialValues;
  // Setting up the initial position zeroes the axes, so their values are saved here and put back
  // after it. The last argument takes in locked axes, which would otherwise be missing from the
  // saved set.
  GetCoordinates(initialValues, kAllAxes, 1);
  SetupInitialPosition();
  SetCoordinates(initialValues, kAllAxes);
  // The frames were computed at zero, and SetCoordinates drops the flag only when a value changes,
  // so it is cleared here in every case.
  framesValid = 0;
  valid = 1;
  return 1;
}

int mtkKinematicChain::CheckLimits() {
  for (const auto& joint : joints) {
    const mtkJointCoord& coordinate = joint->coordinate;
    // Rotary limits are stored in radians; converting them first puts degrees in the messages, so
    // a quarter turn reads 90.000.
    const double unit = coordinate.type == mtkJointRotary ? mtkDegreesPerRadian : 1.0;
    const double minimum = coordinate.minimum * unit, maximum = coordinate.maximum * unit;
    const double initial = coordinate.initial * unit;
    if (minimum > maximum)
      Fail(617, u"Minimum value %2 for axis '%1' is greater than maximum value %3.", coordinate.name.c_str(),
           mtkFormatFixed(minimum).c_str(), mtkFormatFixed(maximum).c_str());
    if (initial < minimum || initial > maximum)
      Fail(618, u"Initial value %4 of axis '%1' is out of range: [%2, %3].", coordinate.name.c_str(),
           mtkFormatFixed(minimum).c_str(), mtkFormatFixed(maximum).c_str(), mtkFormatFixed(initial).c_str());
    if (HasZeroDirection(*joint)) Fail(619, u"Axis vector for axis '%1' has zero normal", coordinate.name.c_str());
    if (joint->linkValid == 0) return 0;
  }
  return 1;
}

// The axes must be zeroed before the frames are updated, since the tool position and the attach
// points are taken from the machine in that pose. The axes stay at zero on return, and the caller
// restores them.
void mtkKinematicChain::SetupInitialPosition() {
  initialPosition.Reset();
  ZeroAxes();
  UpdateJointFrames();
  GetToolPosition(initialPosition.space);
  GetCoordinates(initialPosition.coords, kAllAxes, 1);
  initialPosition.axes = GetAxisValues();
  initialPosition.computed = 1;
  switch (attachCode) {
    case kAttachPivot: attachPoint = Required(pivot, u"PIVOT").world.point; break;
    case kAttachToolTip: attachPoint = initialPosition.space.point; break;
    case kAttachGaugeFace: attachPoint = Required(gaugeFace, u"GAUGE_FACE").world.point; break;
    // Keeps the point already set; any code not listed falls to the default and gets the origin.
    case kAttachUserPoint: break;
    default: attachPoint = matVector3D(); break;
  }
}
