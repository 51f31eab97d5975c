#include "compat/classes/component_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "compat/classes/class_table.h"

namespace qvcom {
namespace {

struct LibraryCache {
  std::mutex mutex;
  std::map<std::string, void*, std::less<>> handles;
};

LibraryCache& Cache() {
  static auto* cache = new LibraryCache;  // never destroyed: libraries stay loaded
  return *cache;
}

}  // namespace

void* LoadComponentLibrary(const std::string& path, std::string* error) {
  LibraryCache& cache = Cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.handles.find(path); it != cache.handles.end()) return it->second;
  }
  // Loaded without the lock: the library's initialisation may itself create objects.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW);
  if (!handle) {
    const char* message = ::dlerror();
    if (error) *error = message ? message : "cannot load " + path;
    return nullptr;
  }
  std::lock_guard lock(cache.mutex);
  // A thread that loaded it meanwhile has won; the loader counts both loads
  // and the library stays either way.
  return cache.handles.emplace(path, handle).first->second;
}

LibraryRegistrationResult RegisterComponentLibrary(const std::string& path) {
  LibraryRegistrationResult outcome;
  void* handle = LoadComponentLibrary(path, &outcome.error);
  if (!handle) return outcome;
  outcome.handle = handle;
  auto entry = reinterpret_cast<RegisterServerEntry>(::dlsym(handle, kRegisterServerEntry));
  if (!entry) {
    outcome.status = LibraryRegistration::kNoEntry;
    return outcome;
  }
  outcome.status = LibraryRegistration::kCalled;
  outcome.result = entry();
  return outcome;
}

}  // namespace qvcom
