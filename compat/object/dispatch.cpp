/*
 * Calls object members by name and converts the arguments that handlers receive. CallMethod,
 * GetProperty and PutProperty differ in flags and arguments but share InvokeByName, which looks up
 * the id and then invokes it. On the receiving side the Arg functions share Fetch, which settles
 * missing arguments and leaves the conversion to a small lambda for each type.
 */
#include "compat/object/dispatch.h"

namespace qvcom {

HRESULT InvokeByName(IDispatch* target, std::u16string_view name, std::uint16_t flags, std::span<Variant> args,
                     Variant* result, ExcepInfo* excep) {
  if (!target) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  if (HRESULT hr = target->GetIDOfName(name, &id); Failed(hr)) return hr;
  return target->Invoke(id, flags, args, result, excep);
}

HRESULT CallMethod(IDispatch* target, std::u16string_view name, std::vector<Variant> args, Variant* result) {
  return InvokeByName(target, name, DISPATCH_METHOD, args, result);
}

HRESULT GetProperty(IDispatch* target, std::u16string_view name, Variant* result) {
  return InvokeByName(target, name, DISPATCH_PROPERTYGET, {}, result);
}

HRESULT PutProperty(IDispatch* target, std::u16string_view name, const Variant& value) {
  // Invoke takes a span of mutable Variants, so the const value needs a local copy to point at.
  Variant arg = value;
  return InvokeByName(target, name, DISPATCH_PROPERTYPUT, std::span<Variant>(&arg, 1), nullptr);
}

namespace {

// The argument at `index`, or null when it is missing or an omitted optional.
const Variant* ArgAt(std::span<Variant> args, std::size_t index) {
  if (index >= args.size()) return nullptr;
  const Variant& v = args[index];
  // A caller passes this error value to skip an optional argument while later ones keep their
  // positions, so it counts as missing, just like an index past the end.
  if (v.Type() == VT_ERROR && v.IntegerValue() == DISP_E_PARAMNOTFOUND) return nullptr;
  return &v;
}

template <class T, class Convert>
HRESULT Fetch(std::span<Variant> args, std::size_t index, T* out, const std::optional<T>& fallback, Convert convert) {
  if (!out) return E_POINTER;
  const Variant* v = ArgAt(args, index);
  if (!v) {
    // With one argument, index 1 gives the fallback, or this error when there is none. An argument
    // that is present but does not convert returns the conversion's error, not the fallback.
    if (!fallback) return DISP_E_PARAMNOTOPTIONAL;
    *out = *fallback;
    return S_OK;
  }
  return convert(*v, out);
}

}  // namespace

HRESULT ArgInt(std::span<Variant> args, std::size_t index, std::int32_t* out, std::optional<std::int32_t> fallback) {
  return Fetch(args, index, out, fallback, [](const Variant& v, std::int32_t* o) {
    Variant t;
    HRESULT hr = ChangeType(t, v, VT_I4);
    // Written only on success, so the caller's variable keeps its old value when the conversion
    // fails.
    if (Succeeded(hr)) *o = static_cast<std::int32_t>(t.IntegerValue());
    return hr;
  });
}

HRESULT ArgDouble(std::span<Variant> args, std::size_t index, double* out, std::optional<double> fallback) {
  return Fetch(args, index, out, fallback, [](const Variant& v, double* o) {
    Variant t;
    HRESULT hr = ChangeType(t, v, VT_R8);
    if (Succeeded(hr)) *o = t.DoubleValue();
    return hr;
  });
}

HRESULT ArgString(std::span<Variant> args, std::size_t index, Bstr* out, std::optional<Bstr> fallback) {
  return Fetch(args, index, out, fallback, [](const Variant& v, Bstr* o) {
    Variant t;
    HRESULT hr = ChangeType(t, v, VT_BSTR);
    if (Succeeded(hr)) *o = t.StringValue();
    return hr;
  });
}

HRESULT ArgBool(std::span<Variant> args, std::size_t index, bool* out, std::optional<bool> fallback) {
  return Fetch(args, index, out, fallback, [](const Variant& v, bool* o) {
    Variant t;
    HRESULT hr = ChangeType(t, v, VT_BOOL);
    // A variant boolean is an integer, by convention -1 for true, so the test is against zero
    // rather than 1.
    if (Succeeded(hr)) *o = t.BoolValue() != 0;
    return hr;
  });
}

}  // namespace qvcom
