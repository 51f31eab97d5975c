#include "pathinput/testing/helpers_may.h"
