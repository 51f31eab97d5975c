#include "engine/foundation/util/beside.h"
#include "engine/processing/commands/up.h"
