#pragma once
// The machine's kinematic chain: its joints in one order, from the end of the
// table chain through the base to the head chain and the tool.
//
// The chain belongs to the transformer. The engine reaches the transformer's
// own chain through the raw pointer of ImxsTrsLink::GetKinematicChain, reads
// its joints, finds them by name and brings their world positions up to date
// itself (UpdateJointFrames). Both libraries compile this one definition, and
// the member order of this class and of everything it embeds (mtkJoint,
// mtkJointCoord, mtkPosition, mtkMachineCoordSet, the geometry values) is
// fixed: the transformer's own operations are added to these classes, never
// to copies of them. The same holds for matTolerances.
//
// Names: the joint's double "reference value" is `initialValue`, its frame
// relative to the previous joint is `link`, its origin in that joint's frame
// is `reference`; the chain's running product of the links is `frame`, its
// message output `messages`. A coordinate's kind is `mtkJointCoord::type`. A
// position's machine axis values are `mtkPosition::axes`, its joint
// coordinates `mtkPosition::coords`. The tolerances' linearisation values are
// `interpolationLinear` and `interpolationAngular`.
#include <cstdint>
#include <deque>

#include "engine/foundation/geometry/matFrame3D.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkJoint.h"
#include "engine/foundation/geometry/mtkMachineCoordSet.h"
#include "engine/foundation/geometry/mtkMeshFile.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

class utlInfoOutput;

class mtkKinematicChain {
 public:
  utlSafePointer<utlInfoOutput> messages;   // the transformer's message output
  std::deque<utlSmartPtr<mtkJoint>> joints;  // chain order
  std::int32_t kinematicType = 0;           // 0 undefined, 1 three linear axes, 2/5/9 one/two/three rotary more
  std::int32_t valid = 0;                   // 1 after the transformer's successful update
  // 1 while `frame` and every joint's `world` match the current values. Set
  // by UpdateJointFrames; the transformer clears it when the chain is cleared
  // and whenever a joint's value changes.
  std::int32_t framesValid = 0;
  // The running product of the joints' links, link1·link2·…·linkN after
  // UpdateJointFrames.
  matFrame3D frame;

  // Members of the transformer; the engine reads and writes none of them.
  mtkMachineCoordSet axes;  // first letters of the axis names, one value per letter
  std::deque<utlSafePointer<mtkJoint>> allAxes;
  std::deque<utlSafePointer<mtkJoint>> linearAxes;
  std::deque<utlSafePointer<mtkJoint>> rotaryAxes;
  utlSafePointer<mtkJoint> pivot;
  utlSafePointer<mtkJoint> gaugeFace;
  matVector3D attachPoint;
  mtkPosition initialPosition;
  mtkBoundBox bounds;
  std::int32_t attachCode = 0;
  matVector3D userPoint;

  mtkKinematicChain() { Clear(); }
  mtkKinematicChain(const mtkKinematicChain&) = delete;
  mtkKinematicChain& operator=(const mtkKinematicChain&) = delete;

  // Empties the chain (releasing every joint) and its lists; attachCode,
  // userPoint and `frame` stay.
  void Clear();

  // The first joint, in chain order, whose coordinate name equals `name`
  // exactly (case-sensitive, the whole text); empty when none does.
  utlSafePointer<mtkJoint> FindJoint(const utlBstring& name) const;

  // Brings every joint's world position up to date: each joint's world point
  // is its reference point carried through the links of all joints before
  // it, its world vector the Z axis of that product. Does nothing while
  // framesValid is set.
  void UpdateJointFrames();
};
