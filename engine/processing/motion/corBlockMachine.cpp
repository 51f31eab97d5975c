/*
 * Answers how a direction lies against the machine's axes. A caller takes the chain from
 * corUpdatedChain, which first brings its rotary joints to the current position, and passes it
 * with the parallel tolerance to corAxisAlignment, which reads the joints' world axes and so needs
 * them up to date.
 */
#include "engine/processing/motion/corBlockMachine.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/corTransformerFailure.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/processing/motion/corBlockTransformer.h"

mtkKinematicChain& corUpdatedChain(corRegisterMap& registers, corInfoOutput& output) {
  ImxsTrsLink& transformer = corRequireTransformer(registers, output);
  mtkKinematicChain* chain = nullptr;
  corCheckTransformer(&output, &transformer, 1, transformer.GetKinematicChain(&chain));
  if (!chain) corRaiseTransformerFailure(&output, &transformer, 1, qvcom::E_POINTER);
  // The chain's rotary joints may still hold a pose the transformer computed
  // on the way (a linearised move's step before its end): they take the
  // machine's current position, whose plane and spindle the callers ask.
  mtkMachineCoordSet machine;
  if (!mxsTrsIsError(transformer.GetMachineCoordSet(&machine))) {
    for (const utlSafePointer<mtkJoint>& joint : chain->rotaryAxes) {
      if (!joint || joint->coordinate.name.empty()) continue;
      // The position of the axis letter in names is also its index in values; a joint whose letter
      // is not found keeps its value.
      const std::size_t index = machine.names.find(joint->coordinate.name[0]);
      if (index == utlBstring::npos || index >= machine.values.size()) continue;
      // The frames are marked stale before UpdateJointFrames runs below, so that the new angle
      // reaches the world axes.
      if (joint->SetValue(machine.values[index], mtkJoint::kUnitDegrees) != 0) chain->framesValid = 0;
    }
  }
  chain->UpdateJointFrames();
  return *chain;
}

double corParallelTolerance(corRegisterMap& registers, corInfoOutput& output) {
  const matTolerances& tolerances = corRequireTolerances(registers, output);
  return tolerances.angular * tolerances.parallelFactor;
}

int corAxisAlignment(const matVector3D& direction, const mtkKinematicChain& chain, const utlBstring& jointName,
                     double tolerance, int& flip) {
  const utlSafePointer<mtkJoint> joint = chain.FindJoint(jointName);
  if (!joint) return corAxisNoJoint;
  const matVector3D& axis = joint->world.vector;
  const double angle = direction.AngleTo(axis);
  // Written with negated comparisons so that a NaN angle counts as not aligned. flip is left
  // untouched on this return and the one above.
  if (!(angle < tolerance) && !(std::fabs(std::numbers::pi - angle) < tolerance)) return corAxisNotAligned;
  flip = direction.Dot(axis) <= 0 ? 1 : 0;
  return corAxisAligned;
}
