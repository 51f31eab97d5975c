/*
 * Holds the machine's joints in chain order and turns axis values into positions of the joints and
 * the tool. Values enter through the setters, which move the links and clear framesValid; an
 * update then walks the links from the first joint on, fills each joint's world position and
 * leaves the whole product in `frame`. Rotation products are the costly part, so several poses are
 * remembered and reused as long as the links' rotations are identical. Tool queries use `frame`
 * while it is valid and otherwise walk the links themselves. Whatever changes the list of joints
 * must raise structureSerial_, because a list of plain joint pointers is kept for speed.
 */
#include "engine/foundation/geometry/mtkKinematicChain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/geometry/mtkReportText.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"

void mtkKinematicChain::Clear() {
  // The plain pointers in recordJoints_ are tied to this serial; raising it makes the next user
  // collect them again instead of following pointers to joints that are dropped here.
  ++structureSerial_;
  joints.clear();
  jointsLifetime_ = std::make_shared<char>();
  kinematicType = 0;
  valid = 0;
  framesValid = 0;
  axes.Clear();
  allAxes.clear();
  linearAxes.clear();
  rotaryAxes.clear();
  pivot = nullptr;
  gaugeFace = nullptr;
  attachPoint = matVector3D();
  initialPosition.Reset();
  bounds.Clear();
  xAxis = yAxis = zAxis = nullptr;
}

// Does not return: the error is thrown even when there is no message output to report it to.
// Callers such as Required rely on that.
void mtkKinematicChain::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                             const char16_t* a3, const char16_t* a4) const {
  if (messages) messages->Error(1, number, format, a1, a2, a3, a4);
  throw utlReportedError();
}

mtkJoint& mtkKinematicChain::Required(const utlSafePointer<mtkJoint>& joint, const char16_t* name) const {
  if (!joint) Fail(622, u"Kinematic element '%1' is absent.", name);
  return *joint;
}

// With several joints of one name the first in chain order is found; an unknown name gives a null
// pointer.
utlSafePointer<mtkJoint> mtkKinematicChain::FindJoint(const utlBstring& name) const {
  for (const auto& joint : joints)
    if (joint->coordinate.name == name) return joint;
  return {};
}

void mtkKinematicChain::InsertJointAfter(std::size_t position, utlSmartPtr<mtkJoint> joint) {
  ++structureSerial_;
  // Position 0 inserts behind the first joint, and any position past the end appends. In a chain
  // of three, 0 gives index 1 and 7 gives index 3.
  const std::size_t at = position < joints.size() ? position + 1 : joints.size();
  joints.insert(joints.begin() + static_cast<std::ptrdiff_t>(at), std::move(joint));
}

// If no joint has the name, the search ends at the size of the chain and the joint is appended.
void mtkKinematicChain::InsertJointAfterName(const utlBstring& name, utlSmartPtr<mtkJoint> joint) {
  std::size_t position = 0;
  while (position < joints.size() && joints[position]->coordinate.name != name) ++position;
  InsertJointAfter(position, std::move(joint));
}

// A negative index is read as 0, while one past the end, or any index into an empty chain, gives a
// null pointer.
utlSafePointer<mtkJoint> mtkKinematicChain::JointAt(int index) const {
  if (joints.empty() || index >= static_cast<int>(joints.size())) return {};
  return joints[static_cast<std::size_t>(std::max(index, 0))];
}

int mtkKinematicChain::CountRotaryAndRigidJoints() const {
  return static_cast<int>(std::count_if(joints.begin(), joints.end(), [](const auto& joint) {
    return joint->coordinate.type == mtkJointRotary || joint->coordinate.type == mtkJointRigid;
  }));
}

int mtkKinematicChain::CountHeadRotaryAxes() const {
  return static_cast<int>(std::count_if(joints.begin(), joints.end(), [](const auto& joint) {
    return joint->coordinate.type == mtkJointRotary && joint->location == mtkLocationHead;
  }));
}

void mtkKinematicChain::UpdateJointFrames() {
  if (framesValid != 0) return;
  // Every remembered pose needs room for all joints, since entries may be copied from one to
  // another. They are never shrunk here; `count` tells how many entries are filled.
  for (ComposedPose& remembered : composed_)
    if (remembered.entries.size() < joints.size()) remembered.entries.resize(joints.size());
  translationsInFront_.resize(joints.size());
  static const matMatrix3D identity = matMatrix3D::Identity();
  const mtkSpacePosition neutral = mtkSpacePosition::Neutral();
  ComposedPose* pose = &composed_[currentPose_];
  // The product of the links so far (matFrame3D::Compose, link by link).
  const matMatrix3D* rotation = &identity;
  matVector3D translation;
  bool sameInFront = true;  // every link so far has the rotation of `pose`
  entriesMatchLinks_ = true;
  std::size_t i = 0;
  for (const auto& each : joints) {
    mtkJoint& joint = *each;
    const matFrame3D& link = joint.link;
    // An entry's product contains all links in front of it, so it can be reused only if each of
    // those matched as well, not just this one.
    bool same = sameInFront && i < pose->count && matIsIdentical(pose->entries[i].link, link.rotation);
    if (sameInFront && !same) {
      if (ComposedPose* other = RememberedPoseWith(i, link.rotation, *pose)) {
        pose = other;
        same = true;
        // Its entries in front of joint i were not walked this time.
        if (i > 0) entriesMatchLinks_ = false;
      } else {
        // No remembered pose fits, so a new one starts here with the entries in front of joint i.
        // `rotation` may still point into the pose just left, which stays intact because
        // PoseBranchingAt never picks the pose it is given.
        pose = &PoseBranchingAt(i, *pose);
      }
    }
    ComposedRotation& entry = pose->entries[i];
    if (!same) {
      entry.link = link.rotation;
      entry.product = *rotation * link.rotation;
      // The neutral position's direction carried through the product in
      // front of the joint (mtkSpacePosition::Transform).
      entry.worldVector = *rotation * neutral.vector;
      // Entries behind this one belong to other rotations. Cutting the count here keeps them from
      // being taken for this pose, and from now on each joint is computed anew.
      pose->count = i + 1;
      sameInFront = false;
    }
    // The turned reference depends on the rotation in front and on the reference itself, so it is
    // redone when either may differ. The link's translation below follows the same rule.
    if (!same || !matIsIdentical(entry.reference, joint.reference)) {
      entry.reference = joint.reference;
      entry.turnedReference = *rotation * joint.reference;
    }
    if (!same || !matIsIdentical(entry.translation, link.translation)) {
      entry.translation = link.translation;
      entry.turnedTranslation = *rotation * link.translation;
    }
    // Kept so that UpdateJointFramesAfterLinearMoves can start in the middle of the chain.
    translationsInFront_[i] = translation;
    mtkSpacePosition& world = joint.world;
    world.point = entry.turnedReference + translation;
    world.vector = entry.worldVector;
    world.secondVector = neutral.secondVector;
    world.feed = neutral.feed;
    joint.worldValid = 1;

    // Done only after the world position is set: a joint's reference lies in the frame in front of
    // it, so its own link must not be included yet.
    translation = entry.turnedTranslation + translation;
    rotation = &entry.product;
    ++i;
  }
  pose->lastUse = ++frameUpdates_;
  ++turningUpdates_;
  currentPose_ = static_cast<std::size_t>(pose - composed_.data());
  frame.rotation = *rotation;
  frame.translation = translation;
  frame.valid = 1;
  framesValid = 1;
}

// Bit i of `moved` stands for joint i. The caller vouches that since the last update no link
// rotation and no reference has changed, and that every joint whose translation changed has its
// bit set; rotations and references are not compared here.
void mtkKinematicChain::UpdateJointFramesAfterLinearMoves(std::uint32_t moved) {
  if (framesValid != 0) return;
  ComposedPose& pose = composed_[currentPose_];
  const std::size_t count = joints.size();
  if (moved == 0 || frameUpdates_ == 0 || translationsInFront_.size() != count || pose.count < count ||
      count > recordJoints_.size() || moved >> count != 0) {
    // Whenever the remembered data cannot serve, such as before the first update, after a change
    // in the number of joints, or with a bit beyond the last joint, the full walk is taken.
    UpdateJointFrames();
    return;
  }
  // The joints by the list of the records' joints: no walk of the deque.
  if (recordJointsSerial_ != structureSerial_ || recordJointsFor_ != count) FindRecordJoints();
  // The walk of UpdateJointFrames from the first joint moved on, where every
  // link has the rotation of the current pose: the remembered turned points
  // are taken up, and a moved joint's translation is turned again. Where
  // the pose's entries may not hold what the last update found (it took up
  // a remembered pose part way), every joint's is checked as that walk does.
  static const matMatrix3D identity = matMatrix3D::Identity();
  const bool entriesMatch = entriesMatchLinks_;
  // Joints in front of the first moved one keep their world positions: for moved = 0b1100 the walk
  // begins at joint 2.
  const std::size_t first = static_cast<std::size_t>(std::countr_zero(moved));
  matVector3D translation = translationsInFront_[first];
  ComposedRotation* entry = &pose.entries[first];
  matVector3D* inFront = &translationsInFront_[first];
  std::uint32_t left = moved >> first;
  for (std::size_t i = first; i < count; ++i, ++entry, ++inFront, left >>= 1) {
    mtkJoint& joint = *recordJoints_[i];
    const matVector3D& linkTranslation = joint.link.translation;
    if (((left & 1u) != 0u) || (!entriesMatch && !matIsIdentical(entry->translation, linkTranslation))) {
      // The product up to the previous joint is what turns this link's translation; in front of
      // the first joint there is none, hence the identity.
      const matMatrix3D& rotation = entry == pose.entries.data() ? identity : entry[-1].product;
      entry->translation = linkTranslation;
      entry->turnedTranslation = rotation * linkTranslation;
    }
    *inFront = translation;
    // Only the point is renewed. The direction depends on rotations alone, and those are
    // unchanged.
    joint.world.point = entry->turnedReference + translation;
    joint.worldValid = 1;
    translation = entry->turnedTranslation + translation;
  }
  // `frame.rotation` stays for the same reason. entriesMatchLinks_ also stays as it was, because
  // entries in front of `first` were not checked.
  pose.lastUse = ++frameUpdates_;
  frame.translation = translation;
  framesValid = 1;
}

mtkKinematicChain::ComposedPose* mtkKinematicChain::RememberedPoseWith(std::size_t i, const matMatrix3D& rotation,
                                                                       const ComposedPose& pose) {
  for (ComposedPose& other : composed_) {
    // The count is tested before entry i is read, since entries beyond it may be left from other
    // rotations. Link i is compared first, and those in front only if it agrees.
    if (&other == &pose || other.count <= i || !matIsIdentical(other.entries[i].link, rotation)) continue;
    std::size_t k = 0;
    while (k < i && matIsIdentical(other.entries[k].link, pose.entries[k].link)) ++k;
    if (k == i) return &other;
  }
  return nullptr;
}

// Gives up the pose unused for longest, other than `pose` itself, so at least two poses must
// exist. The count is set to i: the caller fills entry i next and raises the count.
mtkKinematicChain::ComposedPose& mtkKinematicChain::PoseBranchingAt(std::size_t i, const ComposedPose& pose) {
  ComposedPose* oldest = nullptr;
  for (ComposedPose& other : composed_)
    if (&other != &pose && (!oldest || other.lastUse < oldest->lastUse)) oldest = &other;
  std::copy(pose.entries.begin(), pose.entries.begin() + static_cast<std::ptrdiff_t>(i), oldest->entries.begin());
  oldest->count = i;
  return *oldest;
}

// The set is indexed by position in the chain, not by axis number, so SetCoordinates can hand each
// entry back to the same joint. Joints that are rigid, not selected by `mode`, or locked while
// `all` is 0 leave their entry in its reset state.
void mtkKinematicChain::GetCoordinates(mtkInternalCoordSet& set, int mode, int all) const {
  set.Reset();
  const std::size_t count = std::min(joints.size(), static_cast<std::size_t>(kMaxJoints));
  for (std::size_t i = 0; i < count; ++i) {
    const mtkJointCoord& coordinate = joints[i]->coordinate;
    const bool selected = (coordinate.type == mtkJointLinear && mode != kRotaryAxesOnly) ||
                          (coordinate.type == mtkJointRotary && mode != kLinearAxesOnly);
    if (selected && ((all != 0) || (coordinate.locked == 0))) set[static_cast<int>(i)] = coordinate;
  }
}

void mtkKinematicChain::FindRecordJoints() {
  recordJointCount_ = 0;
  for (const auto& joint : joints) {
    // Joints beyond the capacity of the list get no pointer and are not reached by SetCoordinates.
    if (recordJointCount_ == recordJoints_.size()) break;
    recordJoints_[recordJointCount_++] = joint.get();
  }
  recordJointsSerial_ = structureSerial_;
  recordJointsFor_ = joints.size();
}

void mtkKinematicChain::SetCoordinates(const mtkInternalCoordSet& set, int mode) {
  if (recordJointsSerial_ != structureSerial_ || recordJointsFor_ != joints.size()) FindRecordJoints();
  int changed = 0;
  for (std::size_t i = 0; i < recordJointCount_; ++i) {
    const mtkJointCoord& entry = set[static_cast<int>(i)];
    // The type in the entry decides, not the joint's own; an entry that is neither linear nor
    // rotary leaves its joint alone.
    const bool selected = (entry.type == mtkJointLinear && mode != kRotaryAxesOnly) ||
                          (entry.type == mtkJointRotary && mode != kLinearAxesOnly);
    mtkJoint& joint = *recordJoints_[i];
    // SetValue in either unit leaves a joint within 1e-12 of the value as
    // it stands; most calls pose the chain where it stands already.
    if (!selected || std::fabs(joint.coordinate.value - entry.value) < matZeroTolerance) continue;
    changed |= joint.SetValue(entry.value, entry.type == mtkJointLinear ? mtkJoint::kUnitAsIs : mtkJoint::kUnitRadians);
  }
  // The frames stay valid if nothing moved, which spares the next query a walk.
  if (changed != 0) framesValid = 0;
}

// The value is in degrees for a rotary axis and taken as it is for a linear one. The result says
// whether the axis exists, not whether it moved.
int mtkKinematicChain::SetAxisValue(const utlBstring& name, double value) {
  const utlSafePointer<mtkJoint> joint = FindJoint(name);
  if (!joint) return 0;
  if (joint->SetValue(value, mtkJoint::kUnitDegrees) != 0) framesValid = 0;
  return 1;
}

const mtkMachineCoordSet& mtkKinematicChain::GetAxisValues() {
  // The letters stand in the order in which their first axes come in
  // allAxes; an axis whose letter an earlier axis brought owns no entry.
  std::size_t entry = 0;
  const std::size_t entries = std::min(axes.names.size(), axes.values.size());
  for (const auto& axis : allAxes) {
    if (entry == entries) break;
    const mtkJointCoord& coordinate = axis->coordinate;
    // With the letters "ZB" and the axes Z, Z2 and B, Z fills the first entry, Z2 does not match
    // the awaited B and is passed over, and B fills the second.
    if (coordinate.name.empty() || coordinate.name[0] != axes.names[entry]) continue;
    axes.values[entry++] =
        coordinate.type == mtkJointRotary ? coordinate.value * mtkDegreesPerRadian : coordinate.value;
  }
  return axes;
}

// Sets the axes to the value zero, which need not be the initial position. Locked axes keep their
// value.
void mtkKinematicChain::ZeroAxes() {
  int changed = 0;
  for (const auto& axis : linearAxes) changed |= axis->SetValue(0.0, mtkJoint::kUnitAsIs);
  for (const auto& axis : rotaryAxes) changed |= axis->SetValue(0.0, mtkJoint::kUnitRadians);
  if (changed != 0) framesValid = 0;
}

void mtkKinematicChain::ToolPointToBase(matVector3D& point) const {
  if (framesValid != 0) {
    frame.TransformPointInPlace(point);
    return;
  }
  // The point starts behind the last link, so the links apply from the last to the first. This
  // works on stale frames too, since the setters keep each link current.
  for (auto joint = joints.rbegin(); joint != joints.rend(); ++joint) (*joint)->link.TransformPointInPlace(point);
}

void mtkKinematicChain::ToolVectorToBase(matVector3D& vector) const {
  if (framesValid != 0) {
    frame.TransformVectorInPlace(vector);
    return;
  }
  for (auto joint = joints.rbegin(); joint != joints.rend(); ++joint) (*joint)->link.TransformVectorInPlace(vector);
}

matVector3D mtkKinematicChain::GetToolTip() const {
  matVector3D tip;
  ToolPointToBase(tip);
  return tip;
}

matVector3D mtkKinematicChain::GetToolVector() const {
  matVector3D vector(0.0, 0.0, 1.0);
  ToolVectorToBase(vector);
  return vector;
}

void mtkKinematicChain::GetToolPosition(mtkSpacePosition& position) const {
  matVector3D vector(0.0, 0.0, 1.0);
  matVector3D tip;
  if (framesValid != 0) {
    frame.TransformVectorInPlace(vector);
    frame.TransformPointInPlace(tip);
  } else {
    // ToolVectorToBase and ToolPointToBase in one walk of the links.
    for (auto joint = joints.rbegin(); joint != joints.rend(); ++joint) {
      const matFrame3D& link = (*joint)->link;
      link.TransformVectorInPlace(vector);
      link.TransformPointInPlace(tip);
    }
  }
  // Just these two members are written; the rest of the caller's position is left as it was.
  position.vector = vector;
  position.point = tip;
}

// Turns the vector about the defined axis directions, the last axis first. The angle is the whole
// coordinate value, whereas the links turn by the distance from initialValue.
void mtkKinematicChain::RotateByRotaryAxes(matVector3D& vector) const {
  for (auto axis = rotaryAxes.rbegin(); axis != rotaryAxes.rend(); ++axis)
    vector = vector.RotateAroundAxis((*axis)->definition.vector, (*axis)->coordinate.value);
}

matVector3D mtkKinematicChain::GetMachineXYZ() {
  UpdateJointFrames();
  const double x = Required(xAxis, u"X").coordinate.value;
  const double y = Required(yAxis, u"Y").coordinate.value;
  const double z = Required(zAxis, u"Z").coordinate.value;
  // Built from the axis values and the attach point, not from world positions; a missing axis ends
  // in the error of Required.
  return matVector3D(x + attachPoint.x, y + attachPoint.y, z + attachPoint.z);
}

matVector3D mtkKinematicChain::GetGaugeFacePoint() {
  // The world point read below is current only after this update.
  UpdateJointFrames();
  return Required(gaugeFace, u"GAUGE_FACE").world.point;
}

void mtkKinematicChain::ComputeBounds() {
  bounds.Clear();
  for (const auto& joint : joints) {
    joint->ComputeBounds();
    // The parts' boxes are united as they stand; no link is applied, so axis values have no
    // influence on the result.
    bounds.Unite(joint->bounds);
  }
}
