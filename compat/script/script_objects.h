#pragma once
// Internal to compat/script: the script's objects as the host sees them.
//
// A script object or function handed to the host is an IDispatch over it:
// names compare with case, as in the script; DISPATCH_METHOD calls the named
// function with the object as `this` (or reads a property that is no
// function when DISPATCH_PROPERTYGET is also asked), DISPATCH_PROPERTYGET
// reads it and DISPATCH_PROPERTYPUT writes it. DISPID_VALUE calls a function
// itself, and reads an object's text. The global scope is such an object.
// An error that leaves the script goes to the site; the call then fails
// with SCRIPT_E_REPORTED.
#include <duktape.h>

#include "compat/object/dispatch.h"
#include "compat/script/heap.h"

namespace qvscript::detail {

qvcom::ComPtr<qvcom::IDispatch> WrapScriptObject(Heap& heap, duk_idx_t index);
qvcom::ComPtr<qvcom::IDispatch> MakeGlobalScope(Heap& heap);

}  // namespace qvscript::detail
