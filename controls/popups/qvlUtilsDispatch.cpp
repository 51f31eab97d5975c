// qvlUtils' members by name, ids in the interface's slot order.
#include "controls/popups/qvlPopupArgs.h"
#include "controls/popups/qvlUtils.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using qvlpopups::Args;

using TextGetter = HRESULT (qvlUtils::*)(Bstr*);

// The result is set before the code is returned, so a getter that fails still leaves a text there,
// whatever it put into the local or the empty one. The result pointer is written unchecked and
// must not be null.
HRESULT GetText(qvlUtils& self, TextGetter get, Variant* result) {
  Bstr text;
  const HRESULT hr = (self.*get)(&text);
  *result = Variant(std::move(text));
  return hr;
}

}  // namespace

const qvcom::DispatchTable<qvlUtils>& qvlUtils::DispatchMembers() {
  // Built on the first call and kept for the process, so the reference handed out stays valid. C++
  // builds a local static once even when threads race for it.
  static const qvcom::DispatchTable<qvlUtils> table = [] {
    qvcom::DispatchTable<qvlUtils> t;
    t.Method(u"WriteUTF8", 1, [](qvlUtils& self, Args args, Variant* result) {
      Bstr text, path;
      // By reference or by value: a page passes a plain string.
      if (HRESULT hr = qvcom::ArgString(args, 0, &text); qvcom::Failed(hr)) return hr;
      // A return here or above leaves the result untouched, since it is set only once the method
      // has run.
      if (HRESULT hr = qvcom::ArgString(args, 1, &path); qvcom::Failed(hr)) return hr;
      std::int32_t written = 0;
      // The method takes the text by address, so a local has to hold it even where the page passed
      // a plain value.
      const HRESULT hr = self.WriteUTF8(&text, std::move(path), &written);
      *result = Variant(written);
      return hr;
    });
    t.Method(u"RegGetValue", 2, [](qvlUtils& self, Args args, Variant* result) {
      Bstr key, name, data;
      if (HRESULT hr = qvcom::ArgString(args, 0, &key); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvlpopups::ArgOptionalString(args, 1, &name); qvcom::Failed(hr)) return hr;
      // A failed read empties the data, so the result is then an empty text beside the failure
      // code.
      const HRESULT hr = self.RegGetValue(std::move(key), std::move(name), &data);
      *result = Variant(std::move(data));
      return hr;
    });
    t.Method(u"RegSetValue", 3, [](qvlUtils& self, Args args, Variant*) {
      Bstr key, name, data;
      std::int32_t type = 0;
      if (HRESULT hr = qvcom::ArgString(args, 0, &key); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &type); qvcom::Failed(hr)) return hr;
      // An absent name is let through, because RegSetValue treats it differently from an empty
      // one: absent makes just the key, while empty writes the key's unnamed value.
      if (HRESULT hr = qvlpopups::ArgOptionalString(args, 2, &name); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvlpopups::ArgOptionalString(args, 3, &data); qvcom::Failed(hr)) return hr;
      return self.RegSetValue(std::move(key), type, std::move(name), std::move(data));
    });
    t.Method(u"GetUserName", 4,
             [](qvlUtils& self, Args, Variant* result) { return GetText(self, &qvlUtils::GetUserName, result); });
    t.Method(u"Help", 5, [](qvlUtils& self, Args args, Variant*) {
      std::int32_t window = 0, command = 0;
      Bstr file;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &window, 0); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &file); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 2, &command, 0); qvcom::Failed(hr)) return hr;
      return self.Help(window, std::move(file), command);
    });
    // This getter fills a Variant itself and so bypasses GetText, which serves members with a Bstr
    // result.
    t.Method(u"GetModulePath", 6, [](qvlUtils& self, Args, Variant* result) { return self.GetModulePath(result); });
    t.Method(u"GetErrorString", 7,
             [](qvlUtils& self, Args, Variant* result) { return GetText(self, &qvlUtils::GetErrorString, result); });
    t.Method(u"GetCurrentLanguage", 8, [](qvlUtils& self, Args, Variant* result) {
      return GetText(self, &qvlUtils::GetCurrentLanguage, result);
    });
    t.Method(u"CreateGUID", 9,
             [](qvlUtils& self, Args, Variant* result) { return GetText(self, &qvlUtils::CreateGUID, result); });
    return t;
  }();
  return table;
}
