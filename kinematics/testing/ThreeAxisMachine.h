#pragma once
// A three-axis machine laid out as the definition reader lays one out: the
// head moves in X, Y and Z over a fixed table; the tool tip and the gauge
// face start at the origin facing +z. Ready to use: updated, with its
// initial position set up.
#include "engine/foundation/geometry/testing/SampleMachines.h"

namespace qvtest {

inline void BuildThreeAxisMachine(mtkKinematicChain& chain) {
  const matVector3D zero, up(0, 0, 1);
  AddJoints(chain, {
                       {u"BASE_FRAME", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
                       {u"TABLE", mtkJointRigid, mtkLocationTable, zero, up, 0, 0},
                       {u"STATIC_BITS", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
                       {u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}, -500, 500},
                       {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}, -500, 500},
                       {u"Z", mtkJointLinear, mtkLocationHead, zero, up, -500, 500},
                       {u"PIVOT", mtkJointRigid, mtkLocationHead, zero, up, 0, 0},
                       {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, zero, up, 0, 0},
                   });
  chain.Update();
  chain.SetupInitialPosition();
}

}  // namespace qvtest
