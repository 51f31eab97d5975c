#pragma once
// The name of the user the process runs as.
#include "engine/foundation/util/utlBstring.h"

// The login name of the effective user; empty when the system cannot tell.
// A name longer than 260 characters does not fit the engine's buffer and
// also gives the empty text.
utlBstring corProcessUserName();
