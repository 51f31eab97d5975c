/*
 * Converts one value at a time between a Variant and the Duktape value stack. PushVariant picks by
 * the Variant's type and falls back to undefined for a type it has no case for, so a conversion
 * has no failure result; arrays and typed by-reference values go back through it for what they
 * hold. VariantAt reads the slot at an index and picks by the script's type, asking for a host
 * object before it wraps anything as a script object. Both take the Duktape context from the heap
 * they are given.
 */
#include "compat/script/marshal.h"

#include <cmath>
#include <limits>

#include "compat/object/safearray.h"
#include "compat/script/host_objects.h"
#include "compat/script/script_objects.h"
#include "compat/script/script_text.h"

namespace qvscript::detail {
namespace {

// The array stays at `out` while each element is pushed above it and popped again by
// duk_put_prop_index, so just the array is left on the stack. An element that is itself an array
// becomes a nested script array through PushVariant.
void PushArray(Heap& heap, const qvcom::SafeArray& array) {
  duk_context* ctx = heap.Context();
  const duk_idx_t out = duk_push_array(ctx);
  duk_uarridx_t index = 0;
  for (const qvcom::Variant& element : array.Elements()) {
    PushVariant(heap, element);
    duk_put_prop_index(ctx, out, index++);
  }
}

// The range test has to come before the cast, because casting a double that does not fit an int32
// is undefined. NaN fails the comparisons and stays a double, as does -0, whose sign an integer
// would lose. So 3.0 gives the integer 3, while 2147483648.0 and 1.5 stay doubles.
qvcom::Variant NumberVariant(double number) {
  if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max() &&
      number == std::trunc(number) && !(number == 0 && std::signbit(number)))
    return qvcom::Variant(static_cast<std::int32_t>(number));
  return qvcom::Variant(number);
}

}  // namespace

void PushVariant(Heap& heap, const qvcom::Variant& in) {
  duk_context* ctx = heap.Context();
  // A typed reference such as VT_BYREF | VT_I4 is pushed as the value it points to. VT_BYREF alone
  // has no element type to read by, so it passes on to its own case in the switch.
  if ((in.Type() & qvcom::VT_BYREF) && (in.Type() & ~qvcom::VT_BYREF) != 0) {
    PushVariant(heap, in.Dereferenced());
    return;
  }
  // The array bit comes combined with an element type, which no case of the switch would match, so
  // it is tested first.
  if (in.Type() & qvcom::VT_ARRAY) {
    if (in.ArrayValue()) PushArray(heap, *in.ArrayValue());
    else
      duk_push_null(ctx);
    return;
  }
  switch (in.Type()) {
    case qvcom::VT_EMPTY: duk_push_undefined(ctx); return;
    case qvcom::VT_NULL: duk_push_null(ctx); return;
    case qvcom::VT_BOOL: duk_push_boolean(ctx, in.BoolValue() != 0); return;
    case qvcom::VT_I1:
    case qvcom::VT_I2:
    case qvcom::VT_I4:
    case qvcom::VT_INT:
    // A double holds whole numbers exactly up to 2^53; a larger 64-bit value is rounded.
    case qvcom::VT_I8: duk_push_number(ctx, static_cast<double>(in.IntegerValue())); return;
    case qvcom::VT_UI1:
    case qvcom::VT_UI2:
    case qvcom::VT_UI4:
    case qvcom::VT_UINT:
    case qvcom::VT_UI8: duk_push_number(ctx, static_cast<double>(in.UnsignedValue())); return;
    case qvcom::VT_R4: duk_push_number(ctx, in.FloatValue()); return;
    case qvcom::VT_R8: duk_push_number(ctx, in.DoubleValue()); return;
    // Currency is an integer count of ten-thousandths: 15000 becomes 1.5.
    case qvcom::VT_CY: duk_push_number(ctx, static_cast<double>(in.CyValue().scaled) / 10000.0); return;
    case qvcom::VT_DECIMAL: duk_push_number(ctx, in.DecimalValue().ToDouble()); return;
    case qvcom::VT_BSTR: PushText(ctx, in.StringValue().View()); return;
    case qvcom::VT_DATE: PushText(ctx, in.ToBstr().View()); return;
    case qvcom::VT_ERROR:
      if (in.IntegerValue() == qvcom::DISP_E_PARAMNOTFOUND) duk_push_undefined(ctx);
      else
        duk_push_number(ctx, static_cast<double>(in.IntegerValue()));
      return;
    case qvcom::VT_DISPATCH:
    case qvcom::VT_UNKNOWN: {
      qvcom::IUnknown* object = in.Type() == qvcom::VT_DISPATCH ? in.DispatchValue() : in.UnknownValue();
      if (object) PushHostObject(heap, object);
      else
        duk_push_null(ctx);
      return;
    }
    case qvcom::VT_BYREF: duk_push_pointer(ctx, in.ByRefPointer()); return;
    default: duk_push_undefined(ctx); return;
  }
}

qvcom::Variant VariantAt(Heap& heap, duk_idx_t index) {
  duk_context* ctx = heap.Context();
  switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_NULL: return qvcom::Variant::Null();
    case DUK_TYPE_BOOLEAN: return qvcom::Variant(static_cast<bool>(duk_get_boolean(ctx, index)));
    case DUK_TYPE_NUMBER: return NumberVariant(duk_get_number(ctx, index));
    case DUK_TYPE_STRING:
      // Duktape reports symbols as strings, so they are sorted out before the text is read.
      if (duk_is_symbol(ctx, index)) return qvcom::Variant();
      return qvcom::Variant(qvcom::Bstr(TextAt(ctx, index)));
    // Type 0 gives a bare VT_BYREF, which PushVariant turns back into the same pointer.
    case DUK_TYPE_POINTER: return qvcom::Variant::ByRef(0, duk_get_pointer(ctx, index));
    case DUK_TYPE_OBJECT:
      // IDispatch is preferred, so that the host can call members; an object without it goes back
      // as VT_UNKNOWN.
      if (const HostObject* host = HostObjectAt(heap, index)) {
        if (host->dispatch) return qvcom::Variant(host->dispatch.Get());
        return qvcom::Variant(host->identity.Get());
      }
      [[fallthrough]];
    case DUK_TYPE_BUFFER:
    case DUK_TYPE_LIGHTFUNC: {
      const qvcom::ComPtr<qvcom::IDispatch> object = WrapScriptObject(heap, index);
      return qvcom::Variant(object.Get());
    }
    default: return qvcom::Variant();
  }
}

}  // namespace qvscript::detail
