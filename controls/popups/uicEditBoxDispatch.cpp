// uicEditBox's members by name, with the dispatch ids pages know.
#include "controls/popups/qvlPopupArgs.h"
#include "controls/popups/uicEditBox.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using qvlpopups::Args;

constexpr qvcom::DISPID kFontId = -512;  // the stock font property

// Converts the assigned value first; if that fails, its error goes back and the setter never runs,
// so the property keeps its old value.
template <class Setter>
HRESULT PutInt(uicEditBox& self, Args args, Setter set) {
  std::int32_t value = 0;
  if (HRESULT hr = qvcom::ArgInt(args, qvlpopups::PutIndex(args), &value); qvcom::Failed(hr)) return hr;
  return (self.*set)(value);
}

// The caller must pass a result to write to. It is filled even when the getter fails, with 0 if
// the getter wrote nothing.
template <class Getter>
HRESULT GetInt(uicEditBox& self, Variant* result, Getter get) {
  std::int32_t value = 0;
  const HRESULT hr = (self.*get)(&value);
  *result = Variant(value);
  return hr;
}

}  // namespace

// Builds the table on the first call and hands out the same one afterwards. The entries capture
// nothing and get the box as self, so one table serves all instances.
const qvcom::DispatchTable<uicEditBox>& uicEditBox::DispatchMembers() {
  static const qvcom::DispatchTable<uicEditBox> table = [] {
    qvcom::DispatchTable<uicEditBox> t;
    t.Get(u"Font", kFontId, [](uicEditBox& self, Args, Variant* result) { return self.get_Font(result); });
    t.Put(u"Font", kFontId, [](uicEditBox& self, Args args, Variant*) {
      // A put with no argument stores an empty Variant.
      return self.put_Font(args.empty() ? Variant() : args[qvlpopups::PutIndex(args)].Dereferenced());
    });
    t.Method(u"SetValue", 1, [](uicEditBox& self, Args args, Variant*) {
      Bstr value;
      // An argument that fails to convert ends the call here, before the stored value changes or
      // an event fires.
      if (HRESULT hr = qvcom::ArgString(args, 0, &value); qvcom::Failed(hr)) return hr;
      return self.SetValue(std::move(value));
    });
    t.Method(u"GetValue", 2, [](uicEditBox& self, Args, Variant* result) {
      Bstr value;
      const HRESULT hr = self.GetValue(&value);
      *result = Variant(value);
      return hr;
    });
    // Get and Put are registered under the same name and id, so the property has one id for both
    // directions.
    t.Get(u"ValueType", 3,
          [](uicEditBox& self, Args, Variant* result) { return GetInt(self, result, &uicEditBox::get_ValueType); });
    t.Put(u"ValueType", 3,
          [](uicEditBox& self, Args args, Variant*) { return PutInt(self, args, &uicEditBox::put_ValueType); });
    t.Get(u"IsDisabled", 4,
          [](uicEditBox& self, Args, Variant* result) { return GetInt(self, result, &uicEditBox::get_IsDisabled); });
    t.Put(u"IsDisabled", 4,
          [](uicEditBox& self, Args args, Variant*) { return PutInt(self, args, &uicEditBox::put_IsDisabled); });
    t.Method(u"DbgTypeText", 5, [](uicEditBox& self, Args args, Variant*) {
      Bstr text;
      if (HRESULT hr = qvcom::ArgString(args, 0, &text); qvcom::Failed(hr)) return hr;
      return self.DbgTypeText(std::move(text));
    });
    return t;
  }();
  return table;
}
