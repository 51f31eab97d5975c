/*
 * Passes the batch program's library list to the shared registration routine, and separately
 * writes or removes the class entry that ties a ProgID to the kinematics library.
 */
#include "batch/qvlComponentStartup.h"

#include "compat/classes/class_registration.h"
#include "compat/text/unicode.h"

namespace {

constexpr qvcom::CLSID kMultiaxisClsid = qvcom::MakeGuid("{955E0C07-C8EF-4B59-B6AB-4DAF153DAAD2}");

}  // namespace

bool RunConsoleStartupChecks(const std::string& sysFolder) {
  // The batch program keeps no handles: its libraries stay loaded until it ends.
  ComponentHandleList handles;
  return RegisterComponentLibraries(handles, sysFolder, kBatchComponentLibraries);
}

qvcom::HRESULT RegisterMultiaxisProgID(const std::string& sysFolder, bool doRegister) {
  const qvcom::ClassInfo info{kMultiaxisClsid, u"qvlMultiaxis.mxs4Astrane.1", u"qvlMultiaxis.mxs4Astrane",
                              u"mxs4Astrane class for Astrane only", u"Apartment"};
  // Removal needs only the class description; the library path matters for registering alone.
  if (!doRegister) return qvcom::UnregisterClass(info);
  return qvcom::RegisterClass(info, qvtext::Utf8ToUtf16(sysFolder + "/ocx/qvlKinematics.so"));
}
