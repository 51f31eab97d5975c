#pragma once
// Kinematic chains of two small five-axis machines, laid out as the
// machine-tool definition reader lays them out: base frame, table, the table
// axes from the table outwards (directions reversed: the table moves against
// the tool), static parts, the head axes from the outermost inwards, the
// pivot and the gauge face. Every axis starts at 0.
#include <initializer_list>
#include <numbers>

#include "engine/foundation/geometry/mtkKinematicChain.h"

namespace qvtest {

struct JointDefinition {
  const char16_t* name;
  std::int32_t type;
  std::int32_t location;
  matVector3D origin;
  matVector3D direction;
  double minimum = -1000.0;
  double maximum = 1000.0;
  double initial = 0.0;
};

inline utlSmartPtr<mtkJoint> MakeDefinedJoint(const JointDefinition& definition) {
  utlSmartPtr<mtkJoint> joint(new mtkJoint);
  joint->Define(definition.origin, definition.direction, definition.type, definition.name, definition.location,
                definition.minimum, definition.maximum, definition.initial, 0, 1);
  return joint;
}

// Appends the joints; the caller runs Update.
inline void AddJoints(mtkKinematicChain& chain, std::initializer_list<JointDefinition> definitions) {
  for (const JointDefinition& definition : definitions) chain.joints.push_back(MakeDefinedJoint(definition));
}

inline constexpr double kQuarterTurn = std::numbers::pi / 2;

// Table-table machine. C turns the table about (0, 0, 1) through the
// origin; A tilts the C table about (1, 0, 0) through (0, 0, 50); X, Y and Z
// move the head; the gauge face sits at (0, 0, 100) facing +z.
inline void BuildTableTableAC(mtkKinematicChain& chain) {
  const matVector3D zero, up(0, 0, 1);
  AddJoints(
      chain,
      {
          {u"BASE_FRAME", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
          {u"TABLE", mtkJointRigid, mtkLocationTable, zero, up, 0, 0},
          {u"C", mtkJointRotary, mtkLocationTable, zero, {0, 0, -1}, -4 * kQuarterTurn, 4 * kQuarterTurn},
          {u"A", mtkJointRotary, mtkLocationTable, {0, 0, 50}, {-1, 0, 0}, -kQuarterTurn * 4 / 3, kQuarterTurn * 4 / 3},
          {u"STATIC_BITS", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
          {u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}, -500, 500},
          {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}, -500, 500},
          {u"Z", mtkJointLinear, mtkLocationHead, zero, {0, 0, 1}, -500, 500},
          {u"PIVOT", mtkJointRigid, mtkLocationHead, {0, 0, 100}, up, 0, 0},
          {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {0, 0, 100}, up, 0, 0},
      });
}

// Head-head machine. C turns the head about (0, 0, 1) through (5, 0, 0); B,
// carried by C, tilts the spindle about (0, 1, 0) through (5, 0, 20); the
// gauge face sits at (5, 0, −100) facing +z.
inline void BuildHeadHeadBC(mtkKinematicChain& chain) {
  const matVector3D zero, up(0, 0, 1);
  AddJoints(chain, {
                       {u"BASE_FRAME", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
                       {u"TABLE", mtkJointRigid, mtkLocationTable, zero, up, 0, 0},
                       {u"STATIC_BITS", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
                       {u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}, -500, 500},
                       {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}, -500, 500},
                       {u"Z", mtkJointLinear, mtkLocationHead, zero, {0, 0, 1}, -500, 500},
                       {u"C", mtkJointRotary, mtkLocationHead, {5, 0, 0}, up, -4 * kQuarterTurn, 4 * kQuarterTurn},
                       {u"PIVOT", mtkJointRigid, mtkLocationHead, {5, 0, 0}, up, 0, 0},
                       {u"B", mtkJointRotary, mtkLocationHead, {5, 0, 20}, {0, 1, 0}, -kQuarterTurn, kQuarterTurn},
                       {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {5, 0, -100}, up, 0, 0},
                   });
}

}  // namespace qvtest
