#include "engine/foundation/registers/below.h"
#include "engine/processing/commands/served.h"
#include "engine/processing/motion/served.h"
#include "engine/processing/positioning/beside.h"
