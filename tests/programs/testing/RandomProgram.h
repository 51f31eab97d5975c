#pragma once
// Test helper: random multi-toolpath CLDATA programs for the 5-axis example
// machine, written as a CAM system would write them, to be run through
// qvlBatch and read back by the forward-kinematics reader (KinematicsCheck.h).
// Each program holds 3 to 5 toolpaths, continuous 5-axis and 3+2 mixed, each
// started by some of a tool change (lengths none, 0, 30, 80, 150), a TOOLPATH
// directive, a workplane record (identity, or tilted for 3+2), a FROM point
// and the multi-axis switch, in varied orders; its first move a cut or a
// rapid; tool axes vertical, slightly off vertical, tilted up to 60 degrees,
// and azimuths that wind the C axis past a whole turn.
#include <cstdint>
#include <string>

namespace qvtest {

// One program: the same seed and index give the same ASCII CLDATA text.
std::string RandomProgramCldata(std::uint64_t seed, int index);

}  // namespace qvtest
