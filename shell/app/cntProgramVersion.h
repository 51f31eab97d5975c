#pragma once
// The running program's own version block, read once at start: the version
// texts that the page, the splash and the About dialog show.
#include "engine/foundation/util/utlVersion.h"

utlVersion& cntProgramVersion();
