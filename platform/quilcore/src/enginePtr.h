// Interface pointers inside the core library stand-in. The stand-in does not link the base
// library: it reads and writes the one-word pointer record mzComPtrC by its layout (as the base
// library's callers hand it over), and holds its own references in refT.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

namespace quilcore {

static_assert(std::is_standard_layout_v<mzComPtrC> && sizeof(mzComPtrC) == sizeof(mzIUnknown*),
              "the pointer record is one word holding the pointer");

inline mzIUnknown* volatile* wordOf(const mzComPtrC& p) {
  return reinterpret_cast<mzIUnknown* volatile*>(const_cast<mzComPtrC*>(&p));
}
inline mzIUnknown* peek(const mzComPtrC& p) { return __atomic_load_n(wordOf(p), __ATOMIC_ACQUIRE); }
// Replaces the held pointer by object (one reference added) and releases the old one.
void store(mzComPtrC& p, mzIUnknown* object);
// Empties the record, releasing what it held.
inline void clear(mzComPtrC& p) { store(p, nullptr); }

// One owned reference to an I.
template <class I>
class refT {
 public:
  refT() = default;
  // Adds a reference.
  explicit refT(I* p) : p_(p) {
    if (p_) p_->addRef();
  }
  refT(const refT& o) : refT(o.p_) {}
  refT(refT&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  refT& operator=(refT o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~refT() { reset(); }
  // Takes over a reference the caller already holds.
  static refT adopt(I* p) {
    refT r;
    r.p_ = p;
    return r;
  }
  void reset() {
    if (I* p = std::exchange(p_, nullptr)) p->release();
  }
  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  I* p_ = nullptr;
};

// A pointer record owned by the stand-in, to hand to objects that fill one (queryInterface,
// createObject). Constructed by the record's own (inline) default constructor; its reference is
// given back by the stand-in.
class outSlotC {
 public:
  outSlotC() { new (&storage_) mzComPtrC(); }
  ~outSlotC() { clear(get()); }
  outSlotC(const outSlotC&) = delete;
  outSlotC& operator=(const outSlotC&) = delete;
  mzComPtrC& get() { return *std::launder(reinterpret_cast<mzComPtrC*>(&storage_)); }
  mzIUnknown* peek() { return quilcore::peek(get()); }
  // Takes the held reference out; the slot is empty afterwards.
  refT<mzIUnknown> take() {
    return refT<mzIUnknown>::adopt(__atomic_exchange_n(wordOf(get()), nullptr, __ATOMIC_ACQ_REL));
  }

 private:
  alignas(mzComPtrC) unsigned char storage_[sizeof(mzComPtrC)];
};

// Asks object for interface I; an empty ref when it lacks I.
template <class I>
refT<I> queryAs(mzIUnknown* object) {
  if (!object) return {};
  outSlotC slot;
  if (object->queryInterface(I::iid(), slot.get()) != 0) return {};
  refT<mzIUnknown> found = slot.take();
  // The answer of queryInterface for I is an I pointer held as mzIUnknown.
  return refT<I>(static_cast<I*>(found.get()));
}

}  // namespace quilcore
