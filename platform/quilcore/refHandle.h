// The core library's reference-counted handles. An object that handles share derives from
// PRefCounted, which holds its count; refHandle<T> is a copyable handle of such an object, or
// empty. The object is deleted when its last handle lets go of it, so it must have been made
// with new. Counting is atomic: handles of one object may be copied and released on different
// threads; the object itself is not made thread-safe by them.
#pragma once

#include <atomic>
#include <cstdint>

#include "quilcore/quilcoreExport.h"
#include "quilcore/refSlot.h"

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
  friend struct refHandleOpsS;
  void refAdd() const;
  // Deletes the object when this was the last count.
  void refRelease() const;

  mutable std::atomic<int32_t> refs_{0};
};

template <class T>
struct refHandleOpsS {
  static void add(T* object) { static_cast<const PRefCounted*>(object)->refAdd(); }
  static void drop(T* object) { static_cast<const PRefCounted*>(object)->refRelease(); }
};

template <class T>
class refHandle : public refSlotT<T, refHandleOpsS<T>> {
  using slotT = refSlotT<T, refHandleOpsS<T>>;

 public:
  // Empty.
  refHandle() = default;
  // Holds object (null gives an empty handle); a new object starts with no count, so the first
  // handle made of it becomes its first holder.
  explicit refHandle(T* object) : slotT(object) {}

  // The object, null for an empty handle; valid while a handle holds it. Handles of the same
  // object (or both empty) are equal.
  T* get() const { return this->object_; }
};
