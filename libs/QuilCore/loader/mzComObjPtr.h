// An owning pointer to a component object of a known class, as services hand their objects out
// by value. It holds one reference; destruction takes the pointer out of its slot with one
// compare-and-exchange and releases it only when that took it, so the object is released once
// however the pointer goes.
#pragma once

#include <utility>

#include "QuilCadSystem/mzAtomic.h"

// T has addRef() and release() (a component object).
template <class T>
class mzComObjPtrT {
 public:
  mzComObjPtrT() noexcept = default;
  // Adds a reference to object (null: empty).
  explicit mzComObjPtrT(T* object) noexcept : ptr_(object) {
    if (object) object->addRef();
  }
  // Adds a reference to other's object.
  mzComObjPtrT(const mzComObjPtrT& other) noexcept : mzComObjPtrT(other.get()) {}
  // Takes other's reference; other becomes empty.
  mzComObjPtrT(mzComObjPtrT&& other) noexcept : ptr_(other.take()) {}
  mzComObjPtrT& operator=(mzComObjPtrT other) noexcept {
    T* incoming = other.take();
    T* old = take();
    ptr_ = incoming;
    if (old) old->release();
    return *this;
  }
  ~mzComObjPtrT() {
    if (T* held = take()) held->release();
  }

  // The held object, not counted; null when empty.
  T* get() const noexcept { return ptr_; }
  T* operator->() const noexcept { return ptr_; }
  bool isValid() const noexcept { return ptr_ != nullptr; }
  explicit operator bool() const noexcept { return isValid(); }

 private:
  // Empties the slot; the held object when this call took it, else null.
  T* take() noexcept {
    T* held = ptr_;
    return held && mzThreadSafeExchangePtr(&ptr_, held, static_cast<T*>(nullptr)) ? held : nullptr;
  }

  T* volatile ptr_ = nullptr;
};
