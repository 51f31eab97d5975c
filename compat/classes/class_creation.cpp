#include "compat/classes/class_creation.h"

#include <dlfcn.h>

#include <filesystem>

#include "compat/classes/class_factory.h"
#include "compat/classes/class_registration.h"
#include "compat/classes/class_table.h"
#include "compat/classes/component_library.h"
#include "compat/module/module_path.h"
#include "compat/object/errorinfo.h"
#include "compat/settings/settings_store.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace qvcom {
namespace {

std::optional<CLSID> ClassOfProgId(const qvsettings::SettingsTree& tree, std::u16string_view progId) {
  // A ProgID is one key name; anything else could point into other keys.
  if (!qvsettings::IsValidKeyName(progId)) return std::nullopt;
  const std::u16string key = ProgIdKeyPath(progId);
  // A version-independent ProgID leads to the current version's class; its
  // own CLSID serves when that version is gone.
  if (auto current = tree.FindString(key + u"\\CurVer", u"");
      current && *current != progId && qvsettings::IsValidKeyName(*current)) {
    if (auto text = tree.FindString(ProgIdKeyPath(*current) + u"\\CLSID", u""))
      if (auto clsid = ParseClassId(*text)) return clsid;
  }
  if (auto text = tree.FindString(key + u"\\CLSID", u"")) return ParseClassId(*text);
  return std::nullopt;
}

// The program's own folder of component libraries: the one this library,
// which every program and component links, was loaded from (<root>/sys/ocx).
const std::filesystem::path& ComponentFolder() {
  static const std::filesystem::path folder =
      std::filesystem::path(
          qvmodule::ModulePathOf(reinterpret_cast<const void*>(&ClassOfProgId)).value_or(std::string()))
          .parent_path();
  return folder;
}

// The library a class is served by: the file the settings name, always in
// the program's own folder of them. The settings name only the file: a
// library elsewhere would run its code as whoever creates the class.
std::string LibraryOf(std::u16string_view registered) {
  const std::filesystem::path name =
      std::filesystem::path(qvtext::PathToBytes(registered).value_or(std::string())).filename();
  if (name.empty() || name == "." || name == "..") return {};
  return (ComponentFolder() / name).string();
}

}  // namespace

HRESULT CLSIDFromProgID(std::u16string_view progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  auto found = ClassOfProgId(qvsettings::SettingsStore::User().Load(), progId);
  if (!found) ReadClassesOfThisRun([&](const qvsettings::SettingsTree& tree) { found = ClassOfProgId(tree, progId); });
  if (!found) return CO_E_CLASSSTRING;
  *clsid = *found;
  return S_OK;
}

HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const std::u16string serverKey = ClassKeyPath(clsid) + u"\\InprocServer32";
  auto path = qvsettings::SettingsStore::User().ReadString(serverKey, u"");
  if (!path || path->empty())
    ReadClassesOfThisRun([&](const qvsettings::SettingsTree& tree) { path = tree.FindString(serverKey, u""); });
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;

  const std::string library = LibraryOf(*path);
  std::string error = "no component library can have the name " + qvtext::Utf16ToUtf8(*path);
  void* handle = library.empty() ? nullptr : LoadComponentLibrary(library, &error);
  if (!handle) {
    ErrorInfo info;
    info.source = Bstr(*path);
    info.description = Bstr::FromUtf8(error);
    info.clsid = clsid;
    info.iid = iid;
    SetErrorInfo(std::move(info));
    return CO_E_DLLNOTFOUND;
  }
  auto getClassObject = reinterpret_cast<GetClassObjectEntry>(::dlsym(handle, kGetClassObjectEntry));
  if (!getClassObject) return CO_E_ERRORINDLL;

  ComPtr<IClassFactory> factory;
  if (HRESULT hr = getClassObject(clsid, IClassFactory::iid, factory.PutVoid()); Failed(hr)) return hr;
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(nullptr, iid, out);
}

HRESULT CreateInstance(std::u16string_view clsidOrProgId, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CLSID clsid;
  if (!clsidOrProgId.empty() && clsidOrProgId.front() == u'{') {
    auto parsed = ParseClassId(clsidOrProgId);
    if (!parsed) return CO_E_CLASSSTRING;
    clsid = *parsed;
  } else if (HRESULT hr = CLSIDFromProgID(clsidOrProgId, &clsid); Failed(hr)) {
    return hr;
  }
  return CreateInstance(clsid, iid, out);
}

}  // namespace qvcom
