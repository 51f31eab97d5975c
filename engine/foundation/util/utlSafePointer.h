/*
 * Wraps a raw pointer without touching the count of the smart pointer it may be built from.
 * Holding one therefore neither keeps the object alive nor notices its deletion, so the owner must
 * outlive each use.
 */
#pragma once
// Non-owning typed back pointer: a link to an object that someone else owns.
#include "engine/foundation/util/utlSmartPtr.h"

template <class T>
class utlSafePointer {
 public:
  utlSafePointer() = default;
  utlSafePointer(T* object) : object_(object) {}                         // NOLINT
  utlSafePointer(const utlSmartPtr<T>& owner) : object_(owner.get()) {}  // NOLINT
  // Compiles only where U* converts to T*, such as derived to base; the conversion may adjust the
  // address.
  template <class U>
  utlSafePointer(const utlSafePointer<U>& other) : object_(other.get()) {}  // NOLINT
  template <class U>
  utlSafePointer(const utlSmartPtr<U>& owner) : object_(owner.get()) {}  // NOLINT
  virtual ~utlSafePointer() = default;
  utlSafePointer(const utlSafePointer&) = default;
  utlSafePointer& operator=(const utlSafePointer&) = default;

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool IsNull() const { return object_ == nullptr; }
  friend bool operator==(const utlSafePointer& a, const utlSafePointer& b) { return a.object_ == b.object_; }

 private:
  T* object_ = nullptr;
};
