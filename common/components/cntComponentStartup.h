#pragma once
// What both programs do at every start before anything else: register
// their component libraries from <root>/sys/ocx, so that their classes can
// be created by class identifier or ProgID. Each program keeps its own list
// of libraries and its own handle list.
#include <deque>
#include <span>
#include <string>
#include <string_view>

// The sys folder of a program at <root>/sys/exec/<program>: the program's
// path cut at its last separator, and that cut again. A path without a
// separator gives an empty folder.
std::string SysFolderOf(std::string_view programPath);

// The libraries a program loaded, in load order.
using ComponentHandleList = std::deque<void*>;

// Loads the library at `fullPath` and calls its register entry. The handle
// of a loaded library goes to `handles`, also when it has no register
// entry. A library that cannot be loaded or has no entry is shown as
// "Library '<fileName>' cannot be loaded" under the caption "Quorvel startup
// error"; false then. Classes that the settings could not take are kept for
// this run alone, which is said once ("The component libraries are
// registered for this run only: ..."); an entry that fails even so is
// shown as "Library '<fileName>' cannot be registered: ...". The start goes
// on either way.
bool RegisterComponentLibrary(ComponentHandleList& handles, const std::string& fullPath, std::string_view fileName);

// RegisterComponentLibrary for each file of `files` in <sysFolder>/ocx, in
// order, stopping at the first that fails. True when all were registered.
bool RegisterComponentLibraries(ComponentHandleList& handles, const std::string& sysFolder,
                                std::span<const char* const> files);

// Lets go of the loaded libraries in load order and empties the list. The
// libraries themselves stay loaded until the process ends: their objects
// may still be alive anywhere.
void FreeComponentLibraries(ComponentHandleList& handles);
