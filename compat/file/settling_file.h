#pragma once
// Whether a file that a reading failed on was being written meanwhile. An
// editor or a CAM system saving a file again cuts it to nothing, then
// writes it, holding still for milliseconds between its writes: a reader
// may take such a state for the whole file, and its error is then no fault
// of the file but the change.
#include <cstdint>
#include <functional>

namespace qvfile {

// True when `changed()` says the file is no longer as it was read, at once
// or, for a file whose status changed within the last second (`changedNs`,
// nanoseconds since 1970), within a moment of watching it.
bool ChangesOnAWatch(std::int64_t changedNs, const std::function<bool()>& changed);

}  // namespace qvfile
