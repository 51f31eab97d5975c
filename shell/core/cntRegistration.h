#pragma once
// What the graphical program writes to the settings store: its application
// identifier and class (a local server; no type library), the browser
// option tree under Software\Orvanta\Quorvel\Container, and the switch that
// turns script debugging on. Each operation is one change of the store.
#include "compat/object/hresult.h"
#include "compat/settings/settings_store.h"

inline constexpr char16_t kAppId[] = u"{873826D1-ECBB-4731-B967-EA9B1CBADCA0}";
inline constexpr char16_t kContIFaceClsid[] = u"{9CF26E6E-595F-41EF-A2D3-95F0E905CCCC}";

// The application identifier and the class (at every start and RegServer).
qvcom::HRESULT RegisterProgram(qvsettings::SettingsStore& store);
// What every start writes, as one change: RegisterProgram and the option tree.
qvcom::HRESULT RegisterAtStart(qvsettings::SettingsStore& store);
// The browser option tree (at every start).
qvcom::HRESULT RegisterBrowserOptions(qvsettings::SettingsStore& store);
// Script debugging on (the Debug switch).
qvcom::HRESULT RegisterScriptDebugging(qvsettings::SettingsStore& store);
// UnregServer: the class, the option tree's values (its keys stay), and
// then, when the class went, the application identifier.
qvcom::HRESULT UnregisterProgram(qvsettings::SettingsStore& store);
