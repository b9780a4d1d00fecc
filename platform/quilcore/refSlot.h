// The counted slot that the core's reference-counted pointers share: it holds one counted
// reference of its object, or nothing. Ops::add and Ops::drop take and give back a reference of a
// non-null object; a drop of the last one deletes it.
#pragma once

template <class T, class Ops>
class refSlotT {
 public:
  refSlotT() = default;
  explicit refSlotT(T* object) : object_(object) { add(object_); }
  refSlotT(const refSlotT& other) : object_(other.object_) { add(object_); }
  refSlotT(refSlotT&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  ~refSlotT() { reset(); }

  refSlotT& operator=(const refSlotT& other) {
    T* object = other.object_;
    add(object);  // first, so that assigning a slot to itself keeps the object
    reset();
    object_ = object;
    return *this;
  }
  refSlotT& operator=(refSlotT&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }

  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  bool isNull() const { return object_ == nullptr; }

  // Slots of the same object (or both empty) are equal.
  friend bool operator==(const refSlotT& a, const refSlotT& b) { return a.object_ == b.object_; }
  friend bool operator!=(const refSlotT& a, const refSlotT& b) { return a.object_ != b.object_; }

  // Lets go of the object; empty afterwards.
  void reset() {
    T* object = object_;
    object_ = nullptr;
    if (object) Ops::drop(object);
  }

 protected:
  static void add(T* object) {
    if (object) Ops::add(object);
  }

  T* object_ = nullptr;
};
