#include "common/components/cntComponentStartup.h"

#include <atomic>

#include "compat/classes/class_registration.h"
#include "compat/classes/component_library.h"
#include "compat/object/diagnostics.h"
#include "compat/text/unicode.h"

std::string SysFolderOf(std::string_view programPath) {
  const std::size_t separator = programPath.find_last_of("/\\");
  if (separator == std::string_view::npos) return {};
  const std::string_view programFolder = programPath.substr(0, separator);
  const std::size_t up = programFolder.find_last_of("/\\");
  return std::string(up == std::string_view::npos ? programFolder : programFolder.substr(0, up));
}

bool RegisterComponentLibrary(ComponentHandleList& handles, const std::string& fullPath, std::string_view fileName) {
  const qvcom::LibraryRegistrationResult registration = qvcom::RegisterComponentLibrary(fullPath);
  if (registration.handle) handles.push_back(registration.handle);
  if (registration.status == qvcom::LibraryRegistration::kCalled) {
    // The library is there; only the settings did not take its classes (a
    // settings file that is not the user's own, a full disk). They are kept
    // for this run, said once, and the start goes on.
    static std::atomic<bool> toldForThisRun{false};
    if (registration.result == qvcom::kRegisteredForThisRun && !toldForThisRun.exchange(true))
      qvcom::ShowNotice(u"Quorvel startup error",
                        u"The component libraries are registered for this run only: the settings file did not take "
                        u"their classes");
    // Not even for this run: a class never registered fails where it is used.
    if (qvcom::Failed(registration.result))
      qvcom::ShowNotice(u"Quorvel startup error", u"Library '" + qvtext::Utf8ToUtf16(fileName) +
                                                      u"' cannot be registered: the settings file did not take "
                                                      u"its classes");
    return true;
  }
  qvcom::ShowNotice(u"Quorvel startup error", u"Library '" + qvtext::Utf8ToUtf16(fileName) + u"' cannot be loaded");
  return false;
}

bool RegisterComponentLibraries(ComponentHandleList& handles, const std::string& sysFolder,
                                std::span<const char* const> files) {
  for (const char* file : files)
    if (!RegisterComponentLibrary(handles, sysFolder + "/ocx/" + file, file)) return false;
  return true;
}

void FreeComponentLibraries(ComponentHandleList& handles) { handles.clear(); }
