#include "engine/processing/preload/tests_may.h"
