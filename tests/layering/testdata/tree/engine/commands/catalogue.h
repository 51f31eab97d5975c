#include <array>

#include "engine/foundation/util/below.h"
