#include "engine/processing/engineobject/testing/FuzzEngine.h"
