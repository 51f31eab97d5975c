#pragma once
// The instant a written file takes its name. A process may be ended at any
// moment by a thread of its own (the batch program's hard stop), which then
// says what its run left at the output path. What it says holds only if no
// file takes a name once the end has begun, and if the end waits for a
// rename already under way: every rename of a written file passes here.
//
// Atomics and system calls only: the ending thread may meet any lock held.
#include <cstdint>

namespace qvfile::replace_gate {

// Before a rename: false once the process's end has begun (the rename must
// not be made).
bool Enter();
// After the rename Enter let through; `finished`: a whole file took its
// target's name (not a failed run's marked one).
void Leave(bool finished);
// How many whole files took their target's name in this process.
std::uint64_t Finished();
// Begins the process's end: no rename starts after it, and one under way is
// waited for (within a second). Returns Finished() as the end finds it.
std::uint64_t ClaimEnd();

}  // namespace qvfile::replace_gate
