#pragma once
// The classes of one component library and the three entries through which
// programs register them and create their objects. A library lists its
// classes in a static table and exports the entries with one macro:
//
//   const qvcom::ClassEntry kClasses[] = {
//       {{kEngineClsid, u"qvlEngine.qvlEngineLink.1", u"qvlEngine.qvlEngineLink",
//         u"qvlEngineLink Class", u"Apartment"}, &qvcom::CreateComObject<EngineLink>},
//   };
//   QV_EXPORT_CLASS_TABLE(kClasses)
#include <optional>
#include <span>
#include <string>

#include "compat/classes/class_factory.h"
#include "compat/classes/class_registration.h"
#include "compat/module/module_path.h"

namespace qvcom {

enum class ClassRegistration {
  kRegistered,        // registered and unregistered with the library
  kKeptOnUnregister,  // registered with the library; its unregistration leaves it
  kServedOnly,        // created by the library, but registered by a program of its own
};

struct ClassEntry {
  ClassInfo info;
  CreateFunction create = nullptr;
  ClassRegistration registration = ClassRegistration::kRegistered;
};

// Names and types of the entries, for the code that loads a library.
inline constexpr const char* kRegisterServerEntry = "QvRegisterServer";
inline constexpr const char* kUnregisterServerEntry = "QvUnregisterServer";
inline constexpr const char* kGetClassObjectEntry = "QvGetClassObject";
using RegisterServerEntry = HRESULT (*)();
using UnregisterServerEntry = HRESULT (*)();
using GetClassObjectEntry = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);

// What the entries do. `libraryPath` is the library's own file; registration
// fails (E_FAIL) without it.
HRESULT RegisterClassTable(std::span<const ClassEntry> table, const std::optional<std::string>& libraryPath);
HRESULT UnregisterClassTable(std::span<const ClassEntry> table);
// The class object of any class of the table; CLASS_E_CLASSNOTAVAILABLE for another.
HRESULT GetClassObjectFromTable(std::span<const ClassEntry> table, const CLSID& clsid, const IID& iid, void** out);

}  // namespace qvcom

#define QV_EXPORT_CLASS_TABLE(table)                                                                             \
  extern "C" [[gnu::visibility("default")]] qvcom::HRESULT QvRegisterServer() {                                  \
    return qvcom::RegisterClassTable(table, qvmodule::ThisModulePath());                                         \
  }                                                                                                              \
  extern "C" [[gnu::visibility("default")]] qvcom::HRESULT QvUnregisterServer() {                                \
    return qvcom::UnregisterClassTable(table);                                                                   \
  }                                                                                                              \
  extern "C" [[gnu::visibility("default")]] qvcom::HRESULT QvGetClassObject(const qvcom::CLSID& clsid,           \
                                                                            const qvcom::IID& iid, void** out) { \
    return qvcom::GetClassObjectFromTable(table, clsid, iid, out);                                               \
  }
