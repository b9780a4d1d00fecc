// Internal: interface pointers of the host. The interfaces hand pointers over in the one-word
// record of mzComPtr.h (mzComPtrC, mzComPtrT): the pointer, counted. The host reads and fills such
// records by that layout, atomically as the record's owner does, and holds its own references in
// hostPtrT, whose one word is such a record too, so an interface call can fill it.
#pragma once

#include <type_traits>
#include <utility>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

static_assert(sizeof(mzComPtrC) == sizeof(mzIUnknown*), "the pointer record is one word holding the pointer");

// The pointer a record holds, not counted.
inline mzIUnknown* hostPeek(const mzComPtrC& record) {
  return __atomic_load_n(reinterpret_cast<mzIUnknown* const volatile*>(&record), __ATOMIC_ACQUIRE);
}
// The record holds object (one reference added; null: empty) and releases what it held.
inline void hostPut(mzComPtrC& record, mzIUnknown* object) {
  if (object) object->addRef();
  mzIUnknown* old =
      __atomic_exchange_n(reinterpret_cast<mzIUnknown* volatile*>(&record), object, __ATOMIC_ACQ_REL);
  if (old) old->release();
}
template <class I>
void hostPut(mzComPtrT<I>& record, mzIUnknown* object) {
  hostPut(reinterpret_cast<mzComPtrC&>(record), object);
}

// One counted reference to an I (an interface derived from mzIUnknown).
template <class I>
class hostPtrT {
 public:
  hostPtrT() = default;
  // Adds a reference to p (null: empty).
  explicit hostPtrT(I* p) : p_(p) {
    if (p_) p_->addRef();
  }
  hostPtrT(const hostPtrT& other) : hostPtrT(other.get()) {}
  hostPtrT(hostPtrT&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  hostPtrT& operator=(hostPtrT other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~hostPtrT() { reset(); }
  // Takes over a reference the caller holds.
  static hostPtrT adopt(I* p) {
    hostPtrT out;
    out.p_ = p;
    return out;
  }

  I* get() const { return static_cast<I*>(p_); }
  I* operator->() const { return get(); }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (mzIUnknown* p = std::exchange(p_, nullptr)) p->release();
  }

  // This pointer as the record an interface call fills (queryInterface, createObject, the
  // exception of invokeByName). What the call stores there is a pointer to J held as mzIUnknown;
  // J is I, or any interface when I is mzIUnknown.
  template <class J = I>
  mzComPtrT<J>& slotAs() {
    static_assert(std::is_same_v<J, I> || std::is_same_v<I, mzIUnknown>);
    return *reinterpret_cast<mzComPtrT<J>*>(&p_);
  }
  mzComPtrC& slot() { return *reinterpret_cast<mzComPtrC*>(&p_); }

 private:
  mzIUnknown* p_ = nullptr;
};

using hostUnknownPtrT = hostPtrT<mzIUnknown>;

// The object asked for I through its queryInterface; empty when it lacks I (or is null).
template <class I>
hostPtrT<I> hostQuery(mzIUnknown* object) {
  hostUnknownPtrT found;
  if (!object || object->queryInterface(I::iid(), found.slot()) != 0 || !found) return {};
  return hostPtrT<I>(static_cast<I*>(found.get()));
}
