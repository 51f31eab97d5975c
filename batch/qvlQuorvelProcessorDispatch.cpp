// The late-bound members of the automation object, by name and dispatch id.
#include "batch/qvlQuorvelProcessor.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Self = qvlQuorvelProcessor;
using Args = std::span<Variant>;

// The new value of a property put is the last argument.
std::size_t ValueIndex(Args args) { return args.empty() ? 0 : args.size() - 1; }

// An optional object argument; absent, empty or null gives null.
HRESULT ObjectArg(Args args, std::size_t index, qvcom::IUnknown** out) {
  *out = nullptr;
  if (index >= args.size()) return qvcom::S_OK;
  const Variant& arg = args[index];
  switch (arg.Type()) {
    case qvcom::VT_EMPTY:
    case qvcom::VT_NULL:
    case qvcom::VT_ERROR:  // an omitted optional argument
      return qvcom::S_OK;
    case qvcom::VT_DISPATCH: *out = arg.DispatchValue(); return qvcom::S_OK;
    case qvcom::VT_UNKNOWN: *out = arg.UnknownValue(); return qvcom::S_OK;
    default: return qvcom::DISP_E_TYPEMISMATCH;
  }
}

template <class Put>
qvcom::DispatchTable<Self>::Handler PutText(Put put) {
  return [put](Self& self, Args args, Variant*) -> HRESULT {
    Bstr value;
    if (HRESULT hr = qvcom::ArgString(args, ValueIndex(args), &value); qvcom::Failed(hr)) return hr;
    return (self.*put)(std::move(value));
  };
}

template <class Get>
qvcom::DispatchTable<Self>::Handler GetText(Get get) {
  return [get](Self& self, Args, Variant* result) -> HRESULT {
    Bstr value;
    const HRESULT hr = (self.*get)(&value);
    *result = Variant(value);
    return hr;
  };
}

template <class Put>
qvcom::DispatchTable<Self>::Handler PutObject(Put put) {
  return [put](Self& self, Args args, Variant*) -> HRESULT {
    qvcom::IUnknown* object = nullptr;
    if (HRESULT hr = ObjectArg(args, ValueIndex(args), &object); qvcom::Failed(hr)) return hr;
    qvcom::ComPtr<qvcom::IDispatch> document;
    if (object) object->QueryInterface(qvcom::IDispatch::iid, document.PutVoid());
    return (self.*put)(document.Get());
  };
}

}  // namespace

const qvcom::DispatchTable<Self>& qvlQuorvelProcessor::DispatchMembers() {
  static const qvcom::DispatchTable<Self> table = [] {
    qvcom::DispatchTable<Self> t;
    t.Method(u"Hello", 1, [](Self& self, Args, Variant*) { return self.Hello(); });
    t.Get(u"OptionFile", 2, GetText(&Self::get_OptionFile));
    t.Put(u"OptionFile", 2, PutText(&Self::put_OptionFile));
    t.Get(u"SourceFile", 3, GetText(&Self::get_SourceFile));
    t.Put(u"SourceFile", 3, PutText(&Self::put_SourceFile));
    t.Get(u"OutputFile", 4, GetText(&Self::get_OutputFile));
    t.Put(u"OutputFile", 4, PutText(&Self::put_OutputFile));
    t.Method(u"Process", kProcessId, [](Self& self, Args args, Variant* result) {
      qvcom::IUnknown* callback = nullptr;
      if (HRESULT hr = ObjectArg(args, 0, &callback); qvcom::Failed(hr)) return hr;
      std::int32_t code = 0;
      const HRESULT hr = self.Process(callback, &code);
      *result = Variant(code);
      return hr;
    });
    t.Put(u"SourceFileDocument", 6, PutObject(&Self::put_SourceFileDocument));
    t.Get(u"Async", 7, [](Self& self, Args, Variant* result) {
      std::int32_t async = 0;
      const HRESULT hr = self.get_Async(&async);
      *result = Variant(async);
      return hr;
    });
    t.Put(u"Async", 7, [](Self& self, Args args, Variant*) {
      std::int32_t async = 0;
      if (HRESULT hr = qvcom::ArgInt(args, ValueIndex(args), &async); qvcom::Failed(hr)) return hr;
      return self.put_Async(async);
    });
    t.Method(u"Terminate", kTerminateId, [](Self& self, Args args, Variant*) {
      std::int32_t timeout = 0;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &timeout, kDefaultTerminateTimeoutMs); qvcom::Failed(hr)) return hr;
      return self.Terminate(timeout);
    });
    t.Put(u"DeltaWPFile", 9, PutText(&Self::put_DeltaWPFile));
    t.Put(u"DeltaWPDocument", 10, PutObject(&Self::put_DeltaWPDocument));
    t.Get(u"ProductVersion", 11, GetText(&Self::get_ProductVersion));
    // An addition of ours: the graphical program's debug listings.
    t.Get(u"ProcessingMode", 12, GetText(&Self::get_ProcessingMode));
    t.Put(u"ProcessingMode", 12, PutText(&Self::put_ProcessingMode));
    return t;
  }();
  return table;
}
