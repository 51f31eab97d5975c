#pragma once
// Internal to compat/script: values between the object layer and the script.
//
// Into the script: texts as strings; every number type, currency and decimal
// as a number; booleans; EMPTY and a missing optional argument as
// undefined; NULL as null; objects as host objects (null pointers as null);
// dates as their text; arrays as script arrays of their elements (in
// storage order); raw by-reference pointers as opaque pointer values.
//
// Out of the script: strings as VT_BSTR; numbers that are whole and fit 32
// bits (negative zero aside) as VT_I4, other numbers as VT_R8; booleans as
// VT_BOOL; undefined as VT_EMPTY; null as VT_NULL; host objects as the
// objects they stand for; any other object or function as an IDispatch over
// it; opaque pointers as the pointers they were.
#include <duktape.h>

#include "compat/object/variant.h"
#include "compat/script/heap.h"

namespace qvscript::detail {

void PushVariant(Heap& heap, const qvcom::Variant& value);
qvcom::Variant VariantAt(Heap& heap, duk_idx_t index);

}  // namespace qvscript::detail
