// A module that tells its own module id, for the tests of the search for a
// module's translation files.
#include <cstdint>

#include "compat/module/module_id.h"

extern "C" [[gnu::visibility("default")]] std::int32_t LanghubTestModuleId() { return qvmodule::ThisModuleId(); }
