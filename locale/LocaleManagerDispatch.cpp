// The locale manager's members by name, for the user-interface pages and
// the scripts. Ids follow the interface's order.
#include <memory>

#include "locale/LocaleManager.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;

// Script calls see any success as success.
HRESULT Succeed(HRESULT hr) { return qvcom::Succeeded(hr) ? qvcom::S_OK : hr; }

// The argument array of LocalizeString: an array of VARIANTs, or nothing
// when the argument is missing, empty or null.
HRESULT ArgArray(Args args, std::size_t index, const qvcom::SafeArray** array, Variant& holder) {
  *array = nullptr;
  // A missing argument is a success with a null array, so texts without placeholders need no
  // array.
  if (index >= args.size()) return qvcom::S_OK;
  // The array handed out is taken from holder, so the caller must keep holder alive for as long as
  // it uses the array.
  holder = args[index].Dereferenced();
  const qvcom::VARTYPE type = holder.Type();
  if (type == qvcom::VT_EMPTY || type == qvcom::VT_NULL) return qvcom::S_OK;
  // Automation passes an omitted optional argument as this error value, not as an empty one.
  if (type == qvcom::VT_ERROR && holder.IntegerValue() == qvcom::DISP_E_PARAMNOTFOUND) return qvcom::S_OK;
  // VT_ARRAY is a flag combined with the element type, hence the mask instead of a comparison.
  if (!(type & qvcom::VT_ARRAY)) return qvcom::DISP_E_TYPEMISMATCH;
  *array = holder.ArrayValue();
  return qvcom::S_OK;
}

// Writes an out argument passed by reference (a VARIANT, or a value of its own type).
HRESULT PutOut(Args args, std::size_t index, const Variant& value) {
  // Without a reference there is nowhere to write the value, so an argument passed by value is
  // refused like a missing one.
  if (index >= args.size() || !(args[index].Type() & qvcom::VT_BYREF) || !args[index].ByRefPointer())
    return qvcom::DISP_E_PARAMNOTOPTIONAL;
  void* target = args[index].ByRefPointer();
  // With the reference flag masked off, the type of the caller's variable remains. A VARIANT takes
  // the value with its type unchanged; a 16-bit integer or a string makes the value convert first.
  switch (args[index].Type() & ~qvcom::VT_BYREF) {
    case qvcom::VT_VARIANT: *static_cast<Variant*>(target) = value; return qvcom::S_OK;
    case qvcom::VT_I2:
      *static_cast<std::int16_t*>(target) = static_cast<std::int16_t>(value.ToInt32());
      return qvcom::S_OK;
    case qvcom::VT_BSTR: *static_cast<Bstr*>(target) = value.ToBstr(); return qvcom::S_OK;
    default: return qvcom::DISP_E_TYPEMISMATCH;
  }
}

// Serves both localising members, which differ in their argument lists: cookie, text, array, or
// cookie, text, variant, array. The array therefore sits at index 2 or 3, and without a variant
// argument the variant stays 0, as in LocaleManager::LocalizeString.
HRESULT LocalizeByName(LocaleManager& self, Args args, Variant* result, bool withVariant) {
  std::int32_t cookie = 0;
  std::int32_t variant = 0;
  Bstr text;
  const std::size_t arrayAt = withVariant ? 3 : 2;
  if (HRESULT hr = qvcom::ArgInt(args, 0, &cookie); qvcom::Failed(hr)) return hr;
  if (HRESULT hr = qvcom::ArgString(args, 1, &text); qvcom::Failed(hr)) return hr;
  if (withVariant)
    if (HRESULT hr = qvcom::ArgInt(args, 2, &variant); qvcom::Failed(hr)) return hr;
  const qvcom::SafeArray* array = nullptr;
  // Declared at this level so that it outlives the LocalizeStringEx call, which reads the array
  // through it.
  Variant holder;
  if (HRESULT hr = ArgArray(args, arrayAt, &array, holder); qvcom::Failed(hr)) return hr;
  Bstr out;
  const HRESULT hr = self.LocalizeStringEx(cookie, std::move(text), variant, array, &out);
  // S_FALSE counts as success here, so an untranslated text reaches the script too. Succeed then
  // turns the code into S_OK, and the script cannot tell the two apart. A failure leaves the
  // result untouched.
  if (qvcom::Succeeded(hr)) *result = Variant(std::move(out));
  return Succeed(hr);
}

// Serves FindLangFileName and FindResourceDLL. The flag says that the extension is fixed by the
// method called, so no third argument is read.
HRESULT FindFileByName(LocaleManager& self, Args args, Variant* result, bool resourceLibrary) {
  std::int32_t moduleId = 0;
  Bstr prefix;
  Bstr extension;
  if (HRESULT hr = qvcom::ArgInt(args, 0, &moduleId); qvcom::Failed(hr)) return hr;
  if (HRESULT hr = qvcom::ArgString(args, 1, &prefix); qvcom::Failed(hr)) return hr;
  // The extension is optional for scripts. Left out, it becomes an empty string, for which the
  // search takes its default, ".po".
  if (!resourceLibrary)
    if (HRESULT hr = qvcom::ArgString(args, 2, &extension, Bstr(u"")); qvcom::Failed(hr)) return hr;
  Bstr name;
  const HRESULT hr = resourceLibrary ? self.FindResourceDLL(moduleId, std::move(prefix), &name)
                                     : self.FindLangFileName(moduleId, std::move(prefix), std::move(extension), &name);
  if (qvcom::Succeeded(hr)) *result = Variant(std::move(name));
  return Succeed(hr);
}

}  // namespace

const qvcom::DispatchTable<LocaleManager>& LocaleManager::DispatchMembers() {
  // Built on the first call and shared by all managers. C++ guarantees that a local static is
  // initialised once even if several threads arrive together, so no lock is needed.
  static const qvcom::DispatchTable<LocaleManager> table = [] {
    qvcom::DispatchTable<LocaleManager> t;
    // The number is the id by which a caller may go on calling a member after looking up its name
    // once, so existing numbers must not be reused or moved.
    t.Method(u"GetCurrentLCID", 1, [](LocaleManager& self, Args, Variant* result) {
      std::int32_t lcid = 0;
      const HRESULT hr = self.GetCurrentLCID(&lcid);
      *result = Variant(lcid);
      return hr;
    });
    t.Method(u"SetCurrentLCID", 2, [](LocaleManager& self, Args args, Variant*) {
      std::int32_t lcid = 0;
      // A bad argument returns before the manager is called, so neither the language nor the files
      // change.
      if (HRESULT hr = qvcom::ArgInt(args, 0, &lcid); qvcom::Failed(hr)) return hr;
      return self.SetCurrentLCID(lcid);
    });
    t.Method(u"CheckLCID", 3, [](LocaleManager& self, Args args, Variant* result) {
      std::int32_t lcid = 0;
      std::int32_t usable = 0;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &lcid); qvcom::Failed(hr)) return hr;
      // The pointer passed is not null, so this call succeeds for any id, and an unknown language
      // shows as the result 0, not as an error.
      const HRESULT hr = self.CheckLCID(lcid, &usable);
      *result = Variant(usable);
      return hr;
    });
    t.Method(u"GetLangFileCookie", 4, [](LocaleManager& self, Args args, Variant* result) {
      std::int32_t moduleId = 0;
      Bstr prefixes;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &moduleId); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &prefixes); qvcom::Failed(hr)) return hr;
      std::int32_t cookie = 0;
      const HRESULT hr = self.GetLangFileCookie(moduleId, std::move(prefixes), &cookie);
      // 0 is a valid cookie, the first one handed out, so a failed call must not write it as a
      // result.
      if (qvcom::Succeeded(hr)) *result = Variant(cookie);
      return hr;
    });
    t.Method(u"LocalizeString", 5,
             [](LocaleManager& self, Args args, Variant* result) { return LocalizeByName(self, args, result, false); });
    t.Method(u"LocalizeStringEx", 6,
             [](LocaleManager& self, Args args, Variant* result) { return LocalizeByName(self, args, result, true); });
    t.Get(u"Path", 7, [](LocaleManager& self, Args, Variant* result) {
      Bstr path;
      const HRESULT hr = self.get_Path(&path);
      *result = Variant(std::move(path));
      return hr;
    });
    t.Get(u"LangDir", 8, [](LocaleManager& self, Args, Variant* result) {
      Bstr folder;
      const HRESULT hr = self.get_LangDir(&folder);
      *result = Variant(std::move(folder));
      return hr;
    });
    t.Method(u"FindLangFileName", 9,
             [](LocaleManager& self, Args args, Variant* result) { return FindFileByName(self, args, result, false); });
    // Both values go back through by-reference arguments and there is no return value. They are
    // written in turn, so the character set may already be stored when the face name's argument is
    // refused.
    t.Method(u"GetCurrentFont", 10, [](LocaleManager& self, Args args, Variant*) {
      std::int16_t charSet = 0;
      Bstr faceName;
      if (HRESULT hr = self.GetCurrentFont(&charSet, &faceName); qvcom::Failed(hr)) return hr;
      // Marked as a 16-bit integer to match the interface's type; a script's VARIANT receives it
      // with that type.
      if (HRESULT hr = PutOut(args, 0, Variant::I2(charSet)); qvcom::Failed(hr)) return hr;
      return PutOut(args, 1, Variant(std::move(faceName)));
    });
    t.Method(u"SetCurrentFont", 11, [](LocaleManager& self, Args args, Variant*) {
      std::int32_t charSet = 0;
      Bstr faceName;
      // Read as 32 bits because that is what ArgInt delivers, then narrowed for the interface.
      // SetCurrentFont keeps the low byte of it.
      if (HRESULT hr = qvcom::ArgInt(args, 0, &charSet); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &faceName); qvcom::Failed(hr)) return hr;
      return self.SetCurrentFont(static_cast<std::int16_t>(charSet), std::move(faceName));
    });
    t.Method(u"FindResourceDLL", 12,
             [](LocaleManager& self, Args args, Variant* result) { return FindFileByName(self, args, result, true); });
    t.Method(u"AddSearchPath", 13, [](LocaleManager& self, Args args, Variant*) {
      Bstr folder;
      // The folder argument is required here, since no default is given for it.
      if (HRESULT hr = qvcom::ArgString(args, 0, &folder); qvcom::Failed(hr)) return hr;
      return self.AddSearchPath(std::move(folder));
    });
    return t;
  }();
  return table;
}
