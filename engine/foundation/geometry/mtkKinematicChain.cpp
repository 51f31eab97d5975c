#include "engine/foundation/geometry/mtkKinematicChain.h"

void mtkKinematicChain::Clear() {
  joints.clear();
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
}

utlSafePointer<mtkJoint> mtkKinematicChain::FindJoint(const utlBstring& name) const {
  for (const auto& joint : joints)
    if (joint->coordinate.name == name) return joint;
  return {};
}

void mtkKinematicChain::UpdateJointFrames() {
  if (framesValid) return;
  matFrame3D cumulative;  // identity
  cumulative.valid = 1;
  const mtkSpacePosition neutral = mtkSpacePosition::Neutral();
  for (const auto& joint : joints) {
    mtkSpacePosition p = neutral;
    p.point = joint->reference;
    p.Transform(cumulative);
    joint->world = p;
    joint->worldValid = 1;
    cumulative = matFrame3D::Compose(cumulative, joint->link);
  }
  frame = cumulative;
  framesValid = 1;
}
