#include "compat/text/below.h"
#include "engine/foundation/util/below.h"
#include "pathinput/component.h"
