#pragma once
// How the engine's multi-axis code answers a transformer that refuses: the
// transformer's own message is filed, or the engine's error 50 when a target
// has no solution, and the call raises (see the functions).
#include "compat/object/hresult.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/util/utlInfoOutput.h"

// Files the transformer's last message under the number its code carries,
// then raises utlReportedError(kByCallee).
[[noreturn]] void corRaiseTransformerFailure(utlInfoOutput* output, ImxsTrsLink* transformer, int isError,
                                             qvcom::HRESULT code);

// Raises unless the call answered S_OK.
inline void corCheckTransformer(utlInfoOutput* output, ImxsTrsLink* transformer, int isError, qvcom::HRESULT code) {
  if (!mxsTrsSucceeded(code)) corRaiseTransformerFailure(output, transformer, isError, code);
}

// Error 68 "Can't link Multi-Axis Transformer object to the Core" (without
// the error flag): a move or query reached the transformer before one was
// linked. Raises the integer 0.
[[noreturn]] void corRaiseNoTransformer(utlInfoOutput* output);

// Error 50 under "Multiaxis error": the transformer found no machine
// position for a target. Raises the integer 0.
[[noreturn]] void corRaiseNoSolution(utlInfoOutput* output);
