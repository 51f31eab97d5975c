#pragma once
// Internal to compat/xml: DOM objects that exist once per node or document
// and are found again while they live. The count of such an object is
// lowered under the cache's lock, so that finding it and releasing its last
// reference cannot race.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "compat/object/dispatch.h"

namespace qvxml::detail {

template <class Derived, class... Interfaces>
class CachedDispatchObject : public qvcom::DispatchObject<Derived, Interfaces...> {
 public:
  // The object for `key`, made by `make()` (a new Derived) when there is none.
  template <class Make>
  static qvcom::ComPtr<Derived> FindOrMake(const void* key, Make make) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.objects.find(key); it != cache.objects.end()) {
      ++it->second->refs_;
      return qvcom::ComPtr<Derived>::Adopt(it->second);
    }
    Derived* made = make();
    made->key_ = key;
    made->refs_ = 1;
    cache.objects.emplace(key, made);
    return qvcom::ComPtr<Derived>::Adopt(made);
  }

  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    std::uint32_t left;
    {
      Cache& cache = TheCache();
      std::lock_guard lock(cache.mutex);
      left = --refs_;
      if (left == 0) cache.objects.erase(key_);
    }
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  struct Cache {
    std::mutex mutex;
    std::unordered_map<const void*, Derived*> objects;
  };
  // Never destroyed: objects may be released during the program's exit.
  static Cache& TheCache() {
    static Cache* cache = new Cache;
    return *cache;
  }
  const void* key_ = nullptr;
  std::atomic<std::uint32_t> refs_{0};
};

}  // namespace qvxml::detail
