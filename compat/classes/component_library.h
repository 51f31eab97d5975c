#pragma once
// Loading component libraries. A library stays loaded for the rest of the
// process once loaded: its objects may live anywhere, so it is never unloaded.
#include <string>

#include "compat/object/hresult.h"

namespace qvcom {

// The library's handle (RTLD_NOW), loaded at most once per path; null with
// the loader's message in `error` when it cannot be loaded.
void* LoadComponentLibrary(const std::string& path, std::string* error = nullptr);

enum class LibraryRegistration {
  kCalled,      // loaded, and its register entry was called
  kCannotLoad,  // not loadable (missing, not a library, unresolved symbols)
  kNoEntry,     // loaded, but without a register entry
};

struct LibraryRegistrationResult {
  LibraryRegistration status = LibraryRegistration::kCannotLoad;
  HRESULT result = E_FAIL;  // the entry's own result, when it was called
  std::string error;        // the loader's message for kCannotLoad
  void* handle = nullptr;   // the loaded library (kCalled, kNoEntry)
};

// What the programs do at start for each of their component libraries: load
// it by path and call its register entry.
LibraryRegistrationResult RegisterComponentLibrary(const std::string& path);

}  // namespace qvcom
