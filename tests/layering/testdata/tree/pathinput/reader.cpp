#include "engine/commands/catalogue.h"
#include "engine/foundation/util/below.h"
#include "engine/processing/engineobject/IEngine.h"
#include "engine/processing/engineobject/qvlEngine.h"
