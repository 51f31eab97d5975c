#pragma once
// The transformer's one tolerance object, shared by the solvers, the
// linearisation and (through the pointer the transformer hands out) the
// engine. It holds the transformer's defaults (matTolerances::SetDefaults)
// from the moment the library is loaded.
#include "engine/foundation/geometry/matTolerances.h"

matTolerances& matGlobalTolerances();
