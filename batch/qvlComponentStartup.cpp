#include "batch/qvlComponentStartup.h"

#include "compat/classes/class_registration.h"
#include "compat/classes/component_library.h"
#include "compat/object/diagnostics.h"
#include "compat/text/unicode.h"

namespace {

constexpr qvcom::CLSID kMultiaxisClsid = qvcom::MakeGuid("{955E0C07-C8EF-4B59-B6AB-4DAF153DAAD2}");

}  // namespace

std::string SysFolderOf(std::string_view programPath) {
  const std::size_t separator = programPath.find_last_of("/\\");
  if (separator == std::string_view::npos) return {};
  const std::string_view programFolder = programPath.substr(0, separator);
  const std::size_t up = programFolder.find_last_of("/\\");
  return std::string(up == std::string_view::npos ? programFolder : programFolder.substr(0, up));
}

bool RunConsoleStartupChecks(const std::string& sysFolder) {
  for (const char* file : kBatchComponentLibraries) {
    const qvcom::LibraryRegistrationResult registration =
        qvcom::RegisterComponentLibrary(sysFolder + "/ocx/" + file);
    if (registration.status != qvcom::LibraryRegistration::kCalled) {
      qvcom::ShowNotice(u"Quorvel startup error",
                        u"Library '" + qvtext::Utf8ToUtf16(file) + u"' cannot be loaded");
      return false;
    }
  }
  return true;
}

qvcom::HRESULT RegisterMultiaxisProgID(const std::string& sysFolder, bool doRegister) {
  const qvcom::ClassInfo info{kMultiaxisClsid, u"qvlMultiaxis.mxs4Astrane.1", u"qvlMultiaxis.mxs4Astrane",
                              u"mxs4Astrane class for Astrane only", u"Apartment"};
  if (!doRegister) return qvcom::UnregisterClass(info);
  return qvcom::RegisterClass(info, qvtext::Utf8ToUtf16(sysFolder + "/ocx/qvlKinematics.so"));
}
