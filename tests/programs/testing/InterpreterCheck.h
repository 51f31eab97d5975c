#pragma once
// The second reader of the ISO examples' NC programs: LinuxCNC's standalone
// G-code interpreter rs274 (Debian package linuxcnc-uspace) runs each one
// and must report no error; with the 3-axis machine, where machine and part
// coordinates coincide, its canonical moves are checked against the CLDATA
// toolpath the program came from.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/programs/testing/CldataRecords.h"
#include "tests/programs/testing/ProgramCase.h"

namespace qvtest {

// Adds a test failure for every error of the interpreter and, when the case
// asks for "moves", for every move that the toolpath does not explain.
void CheckWithInterpreter(const ProgramCase& programCase, const std::string& nc, const std::filesystem::path& workRoot);

// The first move of the NC program, as rs274 reads it in `folder` with the
// records' tools, that the 3-axis toolpath of the records does not explain
// (as "moves" checks it, with the option file's clearance height); rs274's
// refusal or a tool run without its length likewise; empty when it follows.
std::string FollowWithInterpreter(const std::string& nc, const std::vector<CldataRecord>& records,
                                  std::optional<double> clearanceHeight, const std::filesystem::path& folder);

}  // namespace qvtest
