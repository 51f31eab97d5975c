#include "batch/up.h"
#include "engine/foundation/util/below.h"
