/*
 * Does the work of a library's three exported entries by walking its class table. Registration
 * tries to put all keys into the user's store as one change and falls back to the tree of this
 * run; unregistration changes the store alone. Class objects are served straight from the table,
 * without looking at any registration.
 */
#include "compat/classes/class_table.h"

#include "compat/settings/settings_store.h"
#include "compat/text/unicode.h"

namespace qvcom {

HRESULT RegisterClassTable(std::span<const ClassEntry> table, const std::optional<std::string>& libraryPath) {
  if (!libraryPath) return E_FAIL;
  const std::u16string path = qvtext::Utf8ToUtf16(*libraryPath);
  const HRESULT stored = qvsettings::SettingsStore::User().Update([&](qvsettings::SettingsTree& tree) {
    for (const ClassEntry& entry : table) {
      if (entry.registration == ClassRegistration::kServedOnly) continue;
      // The failure ends the whole update, so classes written earlier in the loop don't reach the
      // store either.
      if (HRESULT hr = WriteClassKeys(tree, entry.info, path); Failed(hr)) return hr;
    }
    return S_OK;
  });
  if (Succeeded(stored)) return stored;
  // The library is registered at every start: a store that does not take it
  // (refused, full) must not keep the program from running.
  for (const ClassEntry& entry : table) {
    if (entry.registration == ClassRegistration::kServedOnly) continue;
    // Reports the store's error, the first cause, rather than the one met here.
    if (Failed(RegisterClassForThisRun(entry.info, path))) return stored;
  }
  return kRegisteredForThisRun;
}

HRESULT UnregisterClassTable(std::span<const ClassEntry> table) {
  const HRESULT hr = qvsettings::SettingsStore::User().Update([&](qvsettings::SettingsTree& tree) {
    HRESULT result = S_FALSE;
    for (const ClassEntry& entry : table) {
      if (entry.registration == ClassRegistration::kRegistered && RemoveClassKeys(tree, entry.info) == S_OK)
        result = S_OK;
    }
    return result;
  });
  return hr == S_FALSE ? S_OK : hr;  // nothing left to remove is success too
}

HRESULT GetClassObjectFromTable(std::span<const ClassEntry> table, const CLSID& clsid, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const ClassEntry& entry : table) {
    if (entry.info.clsid == clsid && entry.create) {
      try {
        // The temporary pointer gives up its reference on return, so the factory lives on only if
        // the query handed one out.
        return MakeObject<ClassFactory>(entry.create)->QueryInterface(iid, out);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace qvcom
