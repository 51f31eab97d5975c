#pragma once
// Owning pointer shared by counting. The count is a plain integer: an object
// graph built of these belongs to one thread at a time.
#include <cstdint>
#include <utility>

template <class T>
class utlSmartPtr {
 public:
  utlSmartPtr() = default;
  explicit utlSmartPtr(T* object) { Hold(object); }
  utlSmartPtr(const utlSmartPtr& other) : object_(other.object_), count_(other.count_) {
    if (count_) ++*count_;
  }
  // A pointer to a derived class shares the same object and count.
  template <class U>
  utlSmartPtr(const utlSmartPtr<U>& other) : object_(other.object_), count_(other.count_) {  // NOLINT
    if (count_) ++*count_;
  }
  utlSmartPtr(utlSmartPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), count_(std::exchange(other.count_, nullptr)) {}
  utlSmartPtr& operator=(const utlSmartPtr& other) {
    if (this != &other) {
      utlSmartPtr copy(other);
      Swap(copy);
    }
    return *this;
  }
  utlSmartPtr& operator=(utlSmartPtr&& other) noexcept {
    if (this != &other) {
      Release();
      object_ = std::exchange(other.object_, nullptr);
      count_ = std::exchange(other.count_, nullptr);
    }
    return *this;
  }
  virtual ~utlSmartPtr() { Release(); }

  // Drops this holder's share; the last holder deletes the object. A count of
  // 0 (left by Destroy) deletes nothing.
  void Release() {
    if (!count_) return;
    if (*count_ == 1) {
      delete object_;
      delete count_;
    } else if (*count_ > 1) {
      --*count_;
    }
    object_ = nullptr;
    count_ = nullptr;
  }

  // Release, then hold a new object (never the one already held).
  void Attach(T* object) {
    Release();
    Hold(object);
  }

  // Deletes the object at once whatever the count; other holders keep a count
  // of 0, so their Release deletes nothing.
  void Destroy() {
    if (!object_) return;
    delete object_;
    if (count_) {
      if (*count_ == 1) delete count_;
      else *count_ = 0;
    }
    object_ = nullptr;
    count_ = nullptr;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool IsNull() const { return object_ == nullptr; }
  std::int32_t UseCount() const { return count_ ? *count_ : 0; }

  void Swap(utlSmartPtr& other) noexcept {
    std::swap(object_, other.object_);
    std::swap(count_, other.count_);
  }

 private:
  template <class U>
  friend class utlSmartPtr;
  void Hold(T* object) {
    object_ = object;
    count_ = object ? new std::int32_t(1) : nullptr;
  }
  T* object_ = nullptr;
  std::int32_t* count_ = nullptr;
};
