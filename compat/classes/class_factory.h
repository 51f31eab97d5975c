#pragma once
// Class objects: what a component library hands out to create its objects.
#include <new>

#include "compat/object/unknown.h"

namespace qvcom {

struct IClassFactory : IUnknown {
  static constexpr IID iid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  using Base = IUnknown;
  // Creates an object and queries it for `iid`. Objects cannot be
  // aggregated: a non-null `outer` gives CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
};

// Creates one object of a class and queries it for `iid`.
using CreateFunction = HRESULT (*)(const IID& iid, void** out);

// The create function of a class built on ComObject and constructible without arguments.
template <class T>
HRESULT CreateComObject(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  try {
    return MakeObject<T>()->QueryInterface(iid, out);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;  // no exception may leave a library's entry
  }
}

// The class object of one class.
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(iid, out);
  }

 private:
  CreateFunction create_;
};

}  // namespace qvcom
