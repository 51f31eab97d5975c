#include "compat/b/below.h"
#include "engine/foundation/util/up.h"
