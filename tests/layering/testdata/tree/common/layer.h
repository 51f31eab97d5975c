#include "common/beside.h"
#include "shell/app/up.h"
