#pragma once
// The second reader of the 5-axis example machine's NC programs, as rs274 is
// for the 3-axis one: every position the NC writes is read back through the
// machine's forward kinematics (ExampleMachineKinematics.h) and must follow
// the CLDATA toolpath it came from: the tool tip and direction of each
// block within the word formats' rounding of a FROM or GOTO point, or of the
// segment between two points (the blocks the linearisation inserts, within
// the option file's linear tolerance); while a block cuts, the tip must stay
// within that tolerance of the segment all the way, as the control moves the
// axes linearly. Blocks along the tool axis (retract, plunge) and turns of
// the rotary axes clear of the part are accepted between two points.
#include <optional>
#include <string>
#include <vector>

#include "tests/programs/testing/CldataRecords.h"

namespace qvtest {

struct KinematicsSettings {
  double linearTolerance = 0.01;  // qvl:config-multiaxis-tolerance linear
  int linearDecimals = 3;         // of the X, Y and Z words' format
  int angularDecimals = 3;        // of the A and C words' format
};

// The settings of an option file for that machine; nothing, with `problem`
// said, when it lacks one or its output is not the tool tip.
std::optional<KinematicsSettings> ReadKinematicsSettings(const std::string& optionFile, std::string& problem);

// The first place where the NC program leaves the toolpath of the records,
// naming its NC block; empty when it follows it.
std::string FollowWithKinematics(const std::string& nc, const std::vector<CldataRecord>& records,
                                 const KinematicsSettings& settings);

}  // namespace qvtest
