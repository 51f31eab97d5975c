#pragma once
// The engine's current tolerances. They are always the transformer's own
// instance, shared in-process: linking a transformer fills this one
// process-wide pointer with the object the transformer hands out, and the
// blocks and the option-file reader read and set the tolerances through
// it, so the transformer's linearisation sees their changes. Empty until a
// transformer is linked.
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/util/utlSafePointer.h"

utlSafePointer<matTolerances>& corEngineTolerances();
