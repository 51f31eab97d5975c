// The translator's members by name, for the batch program and the scripts.
// Ids follow the interface's order.
#include "pathinput/trdCLDataTranslator.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;

// The object an argument holds (by reference or not); null for anything else.
qvcom::IUnknown* ObjectArg(Args args, std::size_t index, Variant& holder) {
  // A missing argument becomes a null object, which ReadCLDATA reports itself in the modes that
  // stream into an engine.
  if (index >= args.size()) return nullptr;
  // The caller owns holder and must keep it as long as it uses the pointer, since the dereferenced
  // value lives there.
  holder = args[index].Dereferenced();
  if (holder.Type() == qvcom::VT_DISPATCH) return holder.DispatchValue();
  if (holder.Type() == qvcom::VT_UNKNOWN) return holder.UnknownValue();
  return nullptr;
}

}  // namespace

const qvcom::DispatchTable<trdCLDataTranslator>& trdCLDataTranslator::DispatchMembers() {
  // Built on the first call and shared by all translators, which is why the handlers take the
  // object as self and capture nothing.
  static const qvcom::DispatchTable<trdCLDataTranslator> table = [] {
    qvcom::DispatchTable<trdCLDataTranslator> t;
    t.Get(u"LastMsgText", 1, [](trdCLDataTranslator& self, Args, Variant* result) {
      Bstr text;
      const HRESULT hr = self.get_LastMsgText(&text);
      *result = Variant(std::move(text));
      return hr;
    });
    t.Method(u"LinkLocale", 2, [](trdCLDataTranslator& self, Args args, Variant* result) {
      std::int32_t table = 0;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &table, 0); qvcom::Failed(hr)) return hr;
      // Without arguments an empty value goes on, and LinkLocale answers it like any other value
      // that is no locale manager.
      const Variant locale = args.empty() ? Variant() : args[0].Dereferenced();
      std::int32_t code = 0;
      // The code is stored whether or not the call succeeded: a failed link gives the caller -400
      // beside the failed HRESULT.
      const HRESULT hr = self.LinkLocale(&locale, table, &code);
      *result = Variant(code);
      return hr;
    });
    t.Get(u"Version", 3, [](trdCLDataTranslator& self, Args, Variant* result) {
      Bstr version;
      const HRESULT hr = self.get_Version(&version);
      *result = Variant(std::move(version));
      return hr;
    });
    t.Method(u"ReadCLDATA", 4, [](trdCLDataTranslator& self, Args args, Variant*) {
      Bstr file;
      std::int32_t mode = 0;
      // An argument that cannot be converted ends the call here, before the translator is claimed
      // or a run begun.
      if (HRESULT hr = qvcom::ArgString(args, 0, &file); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &mode); qvcom::Failed(hr)) return hr;
      // Declared outside the call so that the engine's value lasts until ReadCLDATA has returned.
      Variant holder;
      return self.ReadCLDATA(std::move(file), mode, ObjectArg(args, 2, holder));
    });
    t.Method(u"ReadCLDATA2XML", 5, [](trdCLDataTranslator& self, Args args, Variant* result) {
      Bstr file;
      if (HRESULT hr = qvcom::ArgString(args, 0, &file); qvcom::Failed(hr)) return hr;
      qvcom::IUnknown* document = nullptr;
      const HRESULT hr = self.ReadCLDATA2XML(std::move(file), &document);
      // Takes over the reference that ReadCLDATA2XML detached, so it is released when the handler
      // ends. The test is on the document, not on hr: after a reading error the part that was read
      // is still handed out.
      const auto held = qvcom::ComPtr<qvcom::IUnknown>::Adopt(document);
      if (held) *result = Variant(held.Get());
      return hr;
    });
    t.Method(u"GetModulePath", 6, [](trdCLDataTranslator& self, Args, Variant* result) {
      Bstr path;
      const HRESULT hr = self.GetModulePath(&path);
      *result = Variant(std::move(path));
      return hr;
    });
    t.Method(u"Terminate", 7, [](trdCLDataTranslator& self, Args, Variant*) { return self.Terminate(); });
    t.Method(u"Break", 8, [](trdCLDataTranslator& self, Args, Variant*) { return self.Break(); });
    t.Put(u"Threading", 9, [](trdCLDataTranslator& self, Args args, Variant*) {
      std::int32_t threading = 0;
      // The new value is the last argument. With no arguments the index is 0, because size() - 1
      // would wrap round to a huge number.
      if (HRESULT hr = qvcom::ArgInt(args, args.empty() ? 0 : args.size() - 1, &threading); qvcom::Failed(hr))
        return hr;
      return self.put_Threading(threading);
    });
    t.Put(u"InputLinkFollowed", 10, [](trdCLDataTranslator& self, Args args, Variant*) {
      std::int32_t followed = 1;
      // The index is chosen as for Threading.
      if (HRESULT hr = qvcom::ArgInt(args, args.empty() ? 0 : args.size() - 1, &followed); qvcom::Failed(hr)) return hr;
      return self.put_InputLinkFollowed(followed);
    });
    return t;
  }();
  return table;
}
