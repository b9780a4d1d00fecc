// Handles of the stand-in's value services (variants, paths, data streams, binaries, files, text
// streams, environments). A handle is a slot number and the slot's generation packed into one word,
// never an address: a released, never issued or foreign handle is recognised and refused instead
// of being dereferenced.
//
// Slots live in pages that never move, so a look-up reads the slot without a lock; issue and
// release take the table's short spin lock. The object behind a handle is used by one thread at a
// time (the client object that owns the handle).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace quilcore {

template <class T>
class handleTableT {
 public:
  // tag: distinct for every table of the library (1 to 255).
  // constexpr: a table can be constant-initialized, and so live from the library's load on.
  constexpr explicit handleTableT(uint8_t tag) : tag_(tag) {}
  ~handleTableT() {
    for (std::atomic<slotS*>& page : pages_) {
      slotS* slots = page.load(std::memory_order_relaxed);
      if (!slots) break;
      for (uint32_t i = 0; i < pageSize; ++i) {
        delete slots[i].object.load(std::memory_order_relaxed);
        delete slots[i].spare;
      }
      delete[] slots;
    }
  }
  handleTableT(const handleTableT&) = delete;
  handleTableT& operator=(const handleTableT&) = delete;

  // A new handle that owns object; 0 only when the table is full (then object is destroyed).
  uintptr_t issue(std::unique_ptr<T> object) {
    uint32_t slot;
    {
      lockS lock(busy_);
      if (!allocateSlot(slot)) return 0;
    }
    return publish(slot, object.release());
  }

  // Like issue, reusing the object that a dropped handle left in its slot (no allocation on the
  // common path); fill(T&) gives the object its value.
  template <class Fill>
  uintptr_t issueWith(Fill&& fill) {
    uint32_t slot;
    T* object;
    {
      lockS lock(busy_);
      if (!allocateSlot(slot)) return 0;
      object = std::exchange(slotAt(slot).spare, nullptr);
    }
    if (!object) {
      try {
        object = new T();
      } catch (...) {
        lockS lock(busy_);
        free_.push_back(slot);
        countLive(-1);
        throw;
      }
    }
    fill(*object);
    return publish(slot, object);
  }

  // Releases a live handle and keeps its object for the next issueWith; reset(T&) empties the
  // object first. The handle's owner is its only user, so the object is emptied while the handle
  // is still live, before the lock is taken: emptying may release what the value held, and that
  // may release further handles. False for any other value.
  template <class Reset>
  bool drop(uintptr_t handle, Reset&& reset) {
    slotS* entry = const_cast<slotS*>(slotOf(handle));
    T* object = entry ? objectIfLive(*entry, handle) : nullptr;
    if (!object) return false;
    reset(*object);
    lockS lock(busy_);
    if (entry->generation.load(std::memory_order_relaxed) != generationOf(handle) ||
        entry->object.load(std::memory_order_relaxed) != object)
      return false;
    entry->object.store(nullptr, std::memory_order_relaxed);
    entry->generation.store((generationOf(handle) + 1) & 0xFFFFFFu, std::memory_order_release);
    entry->spare = object;
    free_.push_back(static_cast<uint32_t>((handle & 0xFFFFFFFFu) - 1));
    countLive(-1);
    return true;
  }

  // The object of a live handle, or null for any other value. Valid until the handle is released.
  T* find(uintptr_t handle) const {
    const slotS* entry = slotOf(handle);
    return entry ? objectIfLive(*entry, handle) : nullptr;
  }

  // Takes the object of a live handle out (the handle is dead afterwards); null for any other value.
  std::unique_ptr<T> take(uintptr_t handle) {
    lockS lock(busy_);
    slotS* entry = const_cast<slotS*>(slotOf(handle));
    if (!entry || entry->generation.load(std::memory_order_relaxed) != generationOf(handle)) return nullptr;
    std::unique_ptr<T> object(entry->object.exchange(nullptr, std::memory_order_acq_rel));
    if (!object) return object;
    entry->generation.store((generationOf(handle) + 1) & 0xFFFFFFu, std::memory_order_release);
    free_.push_back(static_cast<uint32_t>((handle & 0xFFFFFFFFu) - 1));
    countLive(-1);
    return object;
  }

  int32_t live() const { return live_.load(std::memory_order_relaxed); }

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
  static constexpr uint32_t pageSize = 1024;
  static constexpr uint32_t maxPages = 4096;  // 4 M live handles per table

  struct slotS {
    std::atomic<uint32_t> generation{1};
    std::atomic<T*> object{nullptr};
    T* spare = nullptr;  // the emptied object of the last dropped handle (under the lock)
  };

  // Under the lock: a free slot, from the free list or a fresh one, counted as live; false when the
  // table is full.
  bool allocateSlot(uint32_t& slot) {
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (next_ == pageSize * maxPages) return false;
      slot = next_;
      std::atomic<slotS*>& page = pages_[slot / pageSize];
      if (!page.load(std::memory_order_relaxed)) page.store(new slotS[pageSize], std::memory_order_release);
      ++next_;
    }
    countLive(1);
    return true;
  }
  uintptr_t publish(uint32_t slot, T* object) {
    slotS& entry = slotAt(slot);
    entry.object.store(object, std::memory_order_release);
    return pack(slot, entry.generation.load(std::memory_order_relaxed));
  }
  // Under the lock, so a plain store suffices; live() reads it without the lock.
  void countLive(int32_t change) {
    live_.store(live_.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
  }

  // Issue and release are a few instructions long: spin, and yield when another thread holds it.
  struct lockS {
    explicit lockS(std::atomic<bool>& flag) : flag_(flag) {
      while (flag_.exchange(true, std::memory_order_acquire)) {
        while (flag_.load(std::memory_order_relaxed)) std::this_thread::yield();
      }
    }
    ~lockS() { flag_.store(false, std::memory_order_release); }
    std::atomic<bool>& flag_;
  };

  // The slot's object when the handle names its current generation, else null.
  static T* objectIfLive(const slotS& entry, uintptr_t handle) {
    T* object = entry.object.load(std::memory_order_acquire);
    // A slot released and issued again meanwhile carries another generation.
    return entry.generation.load(std::memory_order_acquire) == generationOf(handle) ? object : nullptr;
  }
  static uint32_t generationOf(uintptr_t handle) { return static_cast<uint32_t>((handle >> 32) & 0xFFFFFFu); }
  uintptr_t pack(uint32_t slot, uint32_t generation) const {
    return (static_cast<uintptr_t>(tag_) << 56) | (static_cast<uintptr_t>(generation) << 32) |
           (static_cast<uintptr_t>(slot) + 1);
  }
  slotS& slotAt(uint32_t slot) const {
    return pages_[slot / pageSize].load(std::memory_order_acquire)[slot % pageSize];
  }
  // The slot a handle names when its tag fits and its slot was ever issued; the caller compares
  // the generation.
  const slotS* slotOf(uintptr_t handle) const {
    const uint64_t low = handle & 0xFFFFFFFFu;
    if (low == 0 || low > uint64_t{pageSize} * maxPages || (handle >> 56) != tag_) return nullptr;
    const uint32_t slot = static_cast<uint32_t>(low - 1);
    const slotS* page = pages_[slot / pageSize].load(std::memory_order_acquire);
    return page ? &page[slot % pageSize] : nullptr;
  }

  const uint8_t tag_;
  std::atomic<bool> busy_{false};
  std::atomic<slotS*> pages_[maxPages] = {};
  std::vector<uint32_t> free_;
  uint32_t next_ = 0;
  std::atomic<int32_t> live_{0};
};

}  // namespace quilcore
