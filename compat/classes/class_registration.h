#pragma once
// Class registration in the settings store, under "Software\Classes" as the
// registry keeps it, so that objects can be created by class identifier or
// program identifier (ProgID):
//   CLSID\{clsid}                          = description
//     InprocServer32                       = library path, ThreadingModel
//     ProgID                               = versioned ProgID
//     VersionIndependentProgID             = version-independent ProgID
//   <ProgID>                               = description, CLSID = {clsid}
//   <VersionIndependentProgID>             = description, CLSID = {clsid},
//                                            CurVer = versioned ProgID
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/settings/settings_tree.h"

namespace qvcom {

struct ClassInfo {
  CLSID clsid;
  std::u16string_view progId;                    // "qvlEngine.qvlEngineLink.1"; empty: none
  std::u16string_view versionIndependentProgId;  // "qvlEngine.qvlEngineLink"; empty: none
  std::u16string_view description;
  std::u16string_view threadingModel;  // "Apartment", "Both", ...; empty: no value
};

inline constexpr std::u16string_view kClassesKey = u"Software\\Classes";
std::u16string ClassKeyPath(const CLSID& clsid);              // Software\Classes\CLSID\{...}
std::u16string ProgIdKeyPath(std::u16string_view progId);     // Software\Classes\<ProgID>
std::u16string ClassIdText(const CLSID& clsid);               // {...} as UTF-16
std::optional<CLSID> ParseClassId(std::u16string_view text);  // "{...}" or the bare form

// The keys of one class in a tree being changed. E_INVALIDARG for a ProgID
// that cannot be a key name.
HRESULT WriteClassKeys(qvsettings::SettingsTree& tree, const ClassInfo& info, std::u16string_view libraryPath);
// Removes the class's CLSID key, and each of its ProgID keys that still
// names this class; S_FALSE when nothing was there.
HRESULT RemoveClassKeys(qvsettings::SettingsTree& tree, const ClassInfo& info);

// The same, each as one change of the user's store. RegisterClass also serves
// a program that registers a class of a library under another identifier.
HRESULT RegisterClass(const ClassInfo& info, std::u16string_view libraryPath);
HRESULT UnregisterClass(const ClassInfo& info);

// Keeps the class's keys in this process alone, for a start whose
// registration the user's store does not take (a settings file that is not
// the user's own and counts as empty, a full disk): its objects can be
// created for the rest of the run all the same.
HRESULT RegisterClassForThisRun(const ClassInfo& info, std::u16string_view libraryPath);
// The success of a registration kept for this run alone.
inline constexpr HRESULT kRegisteredForThisRun = MakeResult(0x00040200u);
// Calls `read` with the keys kept for this run, under their lock.
void ReadClassesOfThisRun(const std::function<void(const qvsettings::SettingsTree&)>& read);

}  // namespace qvcom
