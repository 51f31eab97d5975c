#pragma once
// Creating objects of registered classes: the class identifier leads through
// the settings store, or the classes registered for this run alone
// (RegisterClassForThisRun), to the library that serves it, which is loaded
// once and asked for the class object.
#include <string_view>

#include "compat/object/unknown.h"

namespace qvcom {

// The class of a ProgID, versioned or version-independent (through its
// CurVer). CO_E_CLASSSTRING when no such ProgID is registered.
HRESULT CLSIDFromProgID(std::u16string_view progId, CLSID* clsid);

// Creates an object of a registered class and queries it for `iid`. The
// library is the file that the settings name for the class, taken from the
// program's own folder of component libraries (where this library lies,
// <root>/sys/ocx) whatever folder the settings give:
// REGDB_E_CLASSNOTREG when the class has no library registered,
// CO_E_DLLNOTFOUND when the library cannot be loaded (the loader's message
// is in the thread's ErrorInfo), CO_E_ERRORINDLL when it has no
// QvGetClassObject entry; otherwise what the library answers.
HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** out);
// The same for a braced class identifier "{...}" or a ProgID.
HRESULT CreateInstance(std::u16string_view clsidOrProgId, const IID& iid, void** out);

}  // namespace qvcom
