// The core library's reference counting for the report classes: PRefObject holds an atomic count
// and deletes itself through its virtual destructor when the last reference goes; PRefPtr<T> is
// the counted pointer to such an object; PWeakableObject adds weak references (PWeakPtr<T>),
// which lose the object when it is deleted. A new object starts with no count, so the first
// PRefPtr made of it becomes its first holder; it must have been made with new (classes that
// derive from PMemManager as well are allocated by the core allocator). Counts may change on any
// thread; the objects themselves are not made thread-safe by them.
#pragma once

#include <QMutex>
#include <atomic>
#include <cstdint>
#include <memory>

#include "quilcore/quilcoreExport.h"
#include "quilcore/refSlot.h"

class QUILCORE_CLASS PRefObject {
 public:
  PRefObject(const PRefObject&) = delete;
  PRefObject& operator=(const PRefObject&) = delete;
  virtual ~PRefObject();

  // One reference more; answers the new count.
  virtual int32_t addRef() const;
  // One reference less; the last one deletes the object. Answers the new count (0: deleted).
  virtual int32_t release() const;

  // The count as last stored; a snapshot only.
  int32_t refCount() const;

 protected:
  PRefObject() = default;

 public:
  // One reference more unless the count is 0 already (the object is going); false then.
  bool addRefUnlessGone() const;

 protected:
  // One reference less, without deleting; answers the new count.
  int32_t dropRef() const;

 private:
  mutable std::atomic<int32_t> refs_{0};
};

template <class T>
struct PRefPtrOpsS {
  static void add(T* object) { static_cast<const PRefObject*>(object)->addRef(); }
  static void drop(T* object) { static_cast<const PRefObject*>(object)->release(); }
};

template <class T>
class PRefPtr : public refSlotT<T, PRefPtrOpsS<T>> {
  using slotT = refSlotT<T, PRefPtrOpsS<T>>;

 public:
  PRefPtr() = default;
  // Holds object (null gives an empty pointer) with one reference more.
  PRefPtr(T* object) : slotT(object) {}
  // From a pointer to a derived class.
  template <class U>
  PRefPtr(const PRefPtr<U>& other) : slotT(other.data()) {}

  // Takes over one reference the caller holds already (no reference added).
  static PRefPtr adopt(T* object) {
    PRefPtr pointer;
    pointer.object_ = object;
    return pointer;
  }

  T* data() const { return this->object_; }
  explicit operator bool() const { return this->object_ != nullptr; }

  // Equal for the same object; ordered by the objects' identity (so a PRefPtr can be the key of
  // an ordered map).
  friend bool operator<(const PRefPtr& a, const PRefPtr& b) { return std::less<T*>()(a.object_, b.object_); }
};

// An object that weak pointers may watch. Its release clears the watchers before it deletes it.
class QUILCORE_CLASS PWeakableObject : public PRefObject {
 public:
  ~PWeakableObject() override;
  int32_t release() const override;

  // What the weak pointers of the object share: the object while it lives, null afterwards.
  struct weakStateS {
    QMutex mutex;
    PWeakableObject* object = nullptr;
  };
  std::shared_ptr<weakStateS> weakState() const;

 protected:
  PWeakableObject();

 private:
  std::shared_ptr<weakStateS> weak_;
};

// A weak pointer: watches a PWeakableObject without holding it.
template <class T>
class PWeakPtr {
 public:
  PWeakPtr() = default;
  PWeakPtr(T* object) : state_(object ? object->weakState() : nullptr), object_(object) {}
  PWeakPtr(const PRefPtr<T>& object) : PWeakPtr(object.data()) {}

  // The object with one reference more, or null when it is gone (or going).
  PRefPtr<T> lock() const {
    if (!state_) return PRefPtr<T>();
    QMutexLocker guard(&state_->mutex);
    if (!state_->object || !state_->object->addRefUnlessGone()) return PRefPtr<T>();
    return PRefPtr<T>::adopt(object_);
  }

 private:
  std::shared_ptr<PWeakableObject::weakStateS> state_;
  T* object_ = nullptr;
};

// The core's lock: a QMutex (not recursive).
class QUILCORE_CLASS PMutex : public QMutex {
 public:
  PMutex() = default;
};
