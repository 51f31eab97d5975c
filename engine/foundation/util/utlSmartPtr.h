#pragma once
// Owning pointer shared by counting. The count is a plain integer: an object
// graph built of these belongs to one thread at a time.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// The count that holders see, and how many holders still point at it: a count
// zeroed by Destroy is freed when its last holder lets go.
struct utlSmartPtrCount {
  std::int32_t count;
  std::int32_t holders;
  // The size of an object made together with its count (Make), which then
  // lies right after it; 0 for an object allocated apart.
  std::size_t inlineSize = 0;

  static constexpr std::size_t kInlineOffset =
      (sizeof(std::int32_t) * 2 + sizeof(std::size_t) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
      alignof(std::max_align_t);
  void* InlineObject() { return reinterpret_cast<char*>(this) + kInlineOffset; }
};

template <class T>
class utlSmartPtr {
 public:
  utlSmartPtr() = default;
  explicit utlSmartPtr(T* object) { Hold(object); }

  // A new U held from the start, made in one allocation with its count: the
  // many small objects of the engine's state cost one allocation each.
  template <class U = T, class... Args>
  static utlSmartPtr Make(Args&&... args) {
    static_assert(alignof(U) <= alignof(std::max_align_t));
    void* block = ::operator new(Control::kInlineOffset + sizeof(U));
    auto* control = new (block) Control{1, 1, sizeof(U)};
    U* object;
    try {
      object = new (control->InlineObject()) U(std::forward<Args>(args)...);
    } catch (...) {
      ::operator delete(block);
      throw;
    }
    utlSmartPtr made;
    made.object_ = object;
    made.control_ = control;
    return made;
  }
  utlSmartPtr(const utlSmartPtr& other) : object_(other.object_), control_(other.control_) { Share(); }
  // A pointer to a derived class shares the same object and count.
  template <class U>
  utlSmartPtr(const utlSmartPtr<U>& other) : object_(other.object_), control_(other.control_) {  // NOLINT
    Share();
  }
  utlSmartPtr(utlSmartPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), control_(std::exchange(other.control_, nullptr)) {}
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
      control_ = std::exchange(other.control_, nullptr);
    }
    return *this;
  }
  virtual ~utlSmartPtr() { Release(); }

  // Drops this holder's share; the last holder deletes the object. A count of
  // 0 (left by Destroy) deletes nothing.
  void Release() {
    if (!control_) return;
    if (control_->count == 1) {
      DeleteObject();
      control_->count = 0;
    } else if (control_->count > 1) {
      --control_->count;
    }
    Leave();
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
    DeleteObject();
    if (control_) control_->count = 0;
    Leave();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool IsNull() const { return object_ == nullptr; }
  std::int32_t UseCount() const { return control_ ? control_->count : 0; }

  void Swap(utlSmartPtr& other) noexcept {
    std::swap(object_, other.object_);
    std::swap(control_, other.control_);
  }

 private:
  template <class U>
  friend class utlSmartPtr;
  using Control = utlSmartPtrCount;
  void Hold(T* object) {
    object_ = object;
    control_ = object ? new Control{1, 1} : nullptr;
  }
  void Share() {
    if (!control_) return;
    ++control_->holders;
    if (control_->count > 0) ++control_->count;
  }
  void DeleteObject() {
    if (!control_ || control_->inlineSize == 0) {
      delete object_;
      return;
    }
    object_->~T();
    // Until the last holder lets go, a use of the object is a use after free.
    ASAN_POISON_MEMORY_REGION(control_->InlineObject(), control_->inlineSize);
  }
  void Leave() {
    if (--control_->holders == 0) {
      if (control_->inlineSize == 0) {
        delete control_;
      } else {
        ASAN_UNPOISON_MEMORY_REGION(control_->InlineObject(), control_->inlineSize);
        ::operator delete(control_);
      }
    }
    object_ = nullptr;
    control_ = nullptr;
  }
  T* object_ = nullptr;
  Control* control_ = nullptr;
};
