#pragma once
// Reference-counted objects with interface query: the base of every object
// that crosses a library boundary or is reached from a script.
#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "compat/object/guid.h"
#include "compat/object/hresult.h"

namespace qvcom {

struct IUnknown {
  static constexpr IID iid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Owning interface pointer: AddRef on copy, Release on destruction.
template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}        // NOLINT
  explicit ComPtr(T* p) noexcept : p_(p) {  // takes a new reference
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) noexcept : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) noexcept : ComPtr(static_cast<T*>(o.Get())) {}  // NOLINT
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& o) noexcept {
    ComPtr(o).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  // Adopts a pointer whose reference the caller already owns.
  static ComPtr Adopt(T* p) noexcept {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  T* Detach() noexcept { return std::exchange(p_, nullptr); }
  void Reset() noexcept {
    if (auto* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // For out-parameters: releases the current pointer and gives its address.
  T** Put() noexcept {
    Reset();
    return &p_;
  }
  void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

  // QueryInterface for another interface; empty when not supported.
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> r;
    if (p_) p_->QueryInterface(U::iid, r.PutVoid());
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

template <class U, class T>
ComPtr<U> QueryAs(T* p) {
  ComPtr<U> r;
  if (p) p->QueryInterface(U::iid, r.PutVoid());
  return r;
}

// Implements IUnknown for a class that derives from the listed interfaces.
// QueryInterface answers each listed interface, IUnknown (the first one's),
// and whatever QueryExtra adds. Counts are atomic.
template <class... Interfaces>
class ComObject : public Interfaces... {
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

 public:
  HRESULT QueryInterface(const IID& id, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (id == IUnknown::iid) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      ((*out == nullptr && MatchInterface<Interfaces>(id, out)), ...);
      if (!*out) *out = QueryExtra(id);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  std::uint32_t RefCount() const { return refs_.load(); }

 protected:
  ComObject() = default;
  ~ComObject() override = default;
  // Further interfaces (base interfaces of the listed ones, or tear-offs).
  // Return a pointer without adding a reference; the caller adds it.
  virtual void* QueryExtra(const IID&) { return nullptr; }

 private:
  template <class I>
  bool MatchInterface(const IID& id, void** out) {
    if (id == I::iid) {
      *out = static_cast<I*>(this);
      return true;
    }
    return MatchBase<I>(id, out);
  }
  // An interface that names its base (using Base = ...) answers for it too.
  template <class I>
  bool MatchBase(const IID& id, void** out) {
    if constexpr (requires { typename I::Base; }) {
      using B = typename I::Base;
      if constexpr (!std::is_same_v<B, IUnknown>) {
        if (id == B::iid) {
          *out = static_cast<B*>(static_cast<I*>(this));
          return true;
        }
        return MatchBase<B>(id, out);
      }
    }
    return false;
  }

  std::atomic<std::uint32_t> refs_{0};
};

// Creates an object with one reference held by the returned pointer.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace qvcom
