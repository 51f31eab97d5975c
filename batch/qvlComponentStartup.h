#pragma once
// What the batch program does at every start before it reads its job: it
// registers the component libraries it uses, from <root>/sys/ocx, so that
// their classes can be created by class identifier or ProgID, and it
// registers the ProgID of the transformer's second class.
#include <string>

#include "common/components/cntComponentStartup.h"
#include "compat/object/hresult.h"

// The component libraries the batch program registers, in order.
inline constexpr const char* kBatchComponentLibraries[] = {
    "langhub.so", "qvlPopups.so", "qvlKinematics.so", "qvlPathInput.so", "qvlEngine.so",
};

// Registers each library of kBatchComponentLibraries from <sysFolder>/ocx,
// stopping at the first that cannot be loaded or has no register entry; that
// one is shown as "Library '<file>' cannot be loaded" under the caption
// "Quorvel startup error". A library whose registration could not be
// written is shown too, and the start goes on. True when all were loaded.
bool RunConsoleStartupChecks(const std::string& sysFolder);

// Registers (or removes) the ProgIDs "qvlMultiaxis.mxs4Astrane.1" and
// "qvlMultiaxis.mxs4Astrane" for the transformer's second class, served by
// <sysFolder>/ocx/qvlKinematics.so.
qvcom::HRESULT RegisterMultiaxisProgID(const std::string& sysFolder, bool doRegister);
