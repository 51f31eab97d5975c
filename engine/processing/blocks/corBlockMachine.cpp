/*
 * Gives blocks a refreshed kinematic chain, an angular tolerance and a test of a direction against
 * a joint's axis. That test reads the joint's world vector, so the chain should come from
 * corUpdatedChain, which updates the joint frames first.
 */
#include "engine/processing/blocks/corBlockMachine.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/corTransformerFailure.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/processing/blocks/corBlockTransformer.h"

mtkKinematicChain& corUpdatedChain(corRegisterMap& registers, corInfoOutput& output) {
  ImxsTrsLink& transformer = corRequireTransformer(registers, output);
  mtkKinematicChain* chain = nullptr;
  corCheckTransformer(&output, &transformer, 1, transformer.GetKinematicChain(&chain));
  if (!chain) corRaiseTransformerFailure(&output, &transformer, 1, qvcom::E_POINTER);
  chain->UpdateJointFrames();
  return *chain;
}

double corParallelTolerance(corRegisterMap& registers, corInfoOutput& output) {
  const matTolerances& tolerances = corRequireTolerances(registers, output);
  return tolerances.angular * tolerances.parallelFactor;
}

// Both senses of the axis count as aligned, and flip, written only then, tells them apart. With
// tolerance 0.01 an angle of 3.14 passes, being about 0.0016 short of pi, and its negative dot
// product gives flip 1.
int corAxisAlignment(const matVector3D& direction, const mtkKinematicChain& chain, const utlBstring& jointName,
                     double tolerance, int& flip) {
  const utlSafePointer<mtkJoint> joint = chain.FindJoint(jointName);
  if (!joint) return corAxisNoJoint;
  const matVector3D& axis = joint->world.vector;
  const double angle = direction.AngleTo(axis);
  if (!(angle < tolerance) && !(std::fabs(std::numbers::pi - angle) < tolerance)) return corAxisNotAligned;
  flip = direction.Dot(axis) <= 0 ? 1 : 0;
  return corAxisAligned;
}
