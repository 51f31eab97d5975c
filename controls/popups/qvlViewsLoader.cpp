#include "controls/popups/qvlViewsLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>

#include "compat/classes/component_library.h"
#include "compat/module/module_path.h"

namespace qvlpopups {
namespace {

PopupViews* testViews = nullptr;

PopupViews* LoadModuleViews() {
  const std::optional<std::string> self = qvmodule::ThisModulePath();
  if (!self) return nullptr;
  const std::string module = (std::filesystem::path(*self).parent_path() / kPopupViewsModule).string();
  void* handle = qvcom::LoadComponentLibrary(module);
  if (!handle) return nullptr;
  // The module stays loaded, since the views it returns run its code.
  auto entry = reinterpret_cast<PopupViewsEntry>(::dlsym(handle, kPopupViewsEntry));
  return entry ? entry() : nullptr;
}

}  // namespace

PopupViews* Views() {
  if (testViews) return testViews;
  // All objects run on the user-interface thread.
  static PopupViews* const views = LoadModuleViews();
  return views;
}

void SetViewsForTesting(PopupViews* views) { testViews = views; }

}  // namespace qvlpopups
