// The core library's reference-counted handles. An object that handles share derives from
// PRefCounted, which holds its count; refHandle<T> is a copyable handle of such an object, or
// empty. The object is deleted when its last handle lets go of it, so it must have been made
// with new. Counting is atomic: handles of one object may be copied and released on different
// threads; the object itself is not made thread-safe by them.
#pragma once

#include <atomic>
#include <cstdint>

#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PRefCounted {
 public:
  PRefCounted(const PRefCounted&) = delete;
  PRefCounted& operator=(const PRefCounted&) = delete;

  // Number of handles that hold the object.
  int32_t refCount() const;

 protected:
  PRefCounted() = default;
  virtual ~PRefCounted();

 private:
  template <class T>
  friend class refHandle;
  void refAdd() const;
  // Deletes the object when this was the last count.
  void refRelease() const;

  mutable std::atomic<int32_t> refs_{0};
};

template <class T>
class refHandle {
 public:
  // Empty.
  refHandle() = default;
  // Holds object (null gives an empty handle); a new object starts with no count, so the first
  // handle made of it becomes its first holder.
  explicit refHandle(T* object) : object_(object) { add(object_); }
  refHandle(const refHandle& other) : object_(other.object_) { add(object_); }
  refHandle(refHandle&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  ~refHandle() { release(); }

  refHandle& operator=(const refHandle& other) {
    T* object = other.object_;
    add(object);  // first, so that assigning a handle to itself keeps the object
    release();
    object_ = object;
    return *this;
  }
  refHandle& operator=(refHandle&& other) noexcept {
    if (this != &other) {
      release();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }

  // The object, null for an empty handle; valid while a handle holds it.
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  bool isNull() const { return object_ == nullptr; }

  // Handles of the same object (or both empty) are equal.
  friend bool operator==(const refHandle& a, const refHandle& b) { return a.object_ == b.object_; }
  friend bool operator!=(const refHandle& a, const refHandle& b) { return a.object_ != b.object_; }

 private:
  static void add(T* object) {
    if (object) static_cast<const PRefCounted*>(object)->refAdd();
  }
  void release() {
    if (object_) static_cast<const PRefCounted*>(object_)->refRelease();
    object_ = nullptr;
  }

  T* object_ = nullptr;
};
