#pragma once
// The multi-axis transformer and its tolerances as the blocks need them.
// The engine cannot read an option file without a linked transformer, so
// a block that finds none reports error 68 rather than calling through an
// empty link.
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/processing/messages/corInfoOutput.h"

// Files error 68 "Can't link Multi-Axis Transformer object to the Core"
// (without the error flag) and raises utlReportedError.
[[noreturn]] void corRaiseNoTransformer(corInfoOutput& output);

// The register map's transformer; error 68 when none is linked.
ImxsTrsLink& corRequireTransformer(corRegisterMap& registers, corInfoOutput& output);

// The engine's current tolerances (the linked transformer's). Until the
// link filled them they are asked of the transformer and kept; error 68
// without a transformer, its message when it hands out none.
matTolerances& corRequireTolerances(corRegisterMap& registers, corInfoOutput& output);
