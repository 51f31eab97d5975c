#pragma once
// The second reader of the ISO examples' NC programs: LinuxCNC's standalone
// G-code interpreter rs274 (Debian package linuxcnc-uspace) runs each one
// and must report no error; with the 3-axis machine, where machine and part
// coordinates coincide, its canonical moves are checked against the CLDATA
// toolpath the program came from.
#include <filesystem>
#include <string>

#include "tests/programs/testing/ProgramCase.h"

namespace qvtest {

// Adds a test failure for every error of the interpreter and, when the case
// asks for "moves", for every move that the toolpath does not explain.
void CheckWithInterpreter(const ProgramCase& programCase, const std::string& nc, const std::filesystem::path& workRoot);

}  // namespace qvtest
