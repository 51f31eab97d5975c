#include "engine/processing/preload/helpers_may.h"
