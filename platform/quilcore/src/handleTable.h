// Handles of the stand-in's value services (variants, paths, data streams, binaries, files, text
// streams, environments). A handle is a slot number and the slot's generation packed into one word,
// never an address: a released, never issued or foreign handle is recognised and refused instead
// of being dereferenced.
//
// Issue, look-up and release take the table's lock; the object behind a handle is used by one
// thread at a time (the client object that owns the handle).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quilcore {

template <class T>
class handleTableT {
 public:
  // tag: distinct for every table of the library (1 to 255).
  explicit handleTableT(uint8_t tag) : tag_(tag) {}

  // A new handle that owns object; never 0.
  uintptr_t issue(std::unique_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[slot].object = std::move(object);
    ++live_;
    return pack(slot, slots_[slot].generation);
  }

  // The object of a live handle, or null for any other value. Valid until the handle is released.
  T* find(uintptr_t handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const slotS* entry = slotOf(handle);
    return entry ? entry->object.get() : nullptr;
  }

  // Takes the object of a live handle out (the handle is dead afterwards); null for any other value.
  std::unique_ptr<T> take(uintptr_t handle) {
    std::unique_ptr<T> object;
    std::lock_guard<std::mutex> lock(mutex_);
    slotS* entry = const_cast<slotS*>(slotOf(handle));
    if (!entry) return object;
    object = std::move(entry->object);
    entry->generation = (entry->generation + 1) & 0xFFFFFFu;
    free_.push_back(static_cast<uint32_t>((handle & 0xFFFFFFFFu) - 1));
    --live_;
    return object;
  }

  int32_t live() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_;
  }

  // Typed forms for the services' handle types (opaque pointer types that are never dereferenced).
  template <class H>
  H issueAs(std::unique_ptr<T> object) {
    return reinterpret_cast<H>(issue(std::move(object)));
  }
  template <class H>
  T* findAs(H handle) const {
    return find(reinterpret_cast<uintptr_t>(handle));
  }
  template <class H>
  std::unique_ptr<T> takeAs(H handle) {
    return take(reinterpret_cast<uintptr_t>(handle));
  }

 private:
  struct slotS {
    std::unique_ptr<T> object;
    uint32_t generation = 1;
  };

  uintptr_t pack(uint32_t slot, uint32_t generation) const {
    return (static_cast<uintptr_t>(tag_) << 56) | (static_cast<uintptr_t>(generation) << 32) |
           (static_cast<uintptr_t>(slot) + 1);
  }
  const slotS* slotOf(uintptr_t handle) const {
    const uint64_t low = handle & 0xFFFFFFFFu;
    if (low == 0 || low > slots_.size() || (handle >> 56) != tag_) return nullptr;
    const slotS& entry = slots_[low - 1];
    if (!entry.object || entry.generation != ((handle >> 32) & 0xFFFFFFu)) return nullptr;
    return &entry;
  }

  const uint8_t tag_;
  mutable std::mutex mutex_;
  std::vector<slotS> slots_;
  std::vector<uint32_t> free_;
  int32_t live_ = 0;
};

}  // namespace quilcore
