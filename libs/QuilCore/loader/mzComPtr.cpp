/*
 * Keeps one counted interface pointer in a slot that is read atomically and exchanged against the
 * value read before. Whoever wins the exchange releases the old pointer, so two racing threads
 * never both give back the same reference. attach() adds a reference of its own, while adopt()
 * uses up the one the caller hands over.
 */
#include "QuilCore/loader/mzComPtr.h"

#include <utility>

#include "QuilCadSystem/mzAtomic.h"

mzComPtrC::mzComPtrC(mzIUnknown* p) noexcept : ptr_(p) {
  if (p) p->addRef();
}

mzComPtrC::mzComPtrC(const mzComPtrC& other) noexcept : mzComPtrC(other.iface()) {}

mzComPtrC::mzComPtrC(mzComPtrC&& other) noexcept {
  // A failed exchange means the slot changed after it was read, so it is read again. The reference
  // only moves; no count changes.
  for (;;) {
    mzIUnknown* p = other.iface();
    if (mzThreadSafeExchangePtr(&other.ptr_, p, static_cast<mzIUnknown*>(nullptr))) {
      ptr_ = p;
      return;
    }
  }
}

mzComPtrC::~mzComPtrC() { detach(); }

mzIUnknown* mzComPtrC::iface() const noexcept { return __atomic_load_n(&ptr_, __ATOMIC_ACQUIRE); }

mzComPtrC& mzComPtrC::operator=(const mzComPtrC& other) noexcept { return attach(other.iface()); }

mzComPtrC& mzComPtrC::attach(mzIUnknown* p) noexcept {
  mzIUnknown* old = iface();
  if (old == p) return *this;
  if (p) p->addRef();
  if (mzThreadSafeExchangePtr(&ptr_, old, p)) {
    if (old) old->release();
  } else if (p) {
    // Another thread changed the slot in between; its value stays.
    p->release();
  }
  return *this;
}

mzComPtrC& mzComPtrC::operator=(mzComPtrC&& other) noexcept {
  if (this == &other) return *this;
  mzComPtrC taken(std::move(other));
  adopt(taken.ptr_);
  // adopt() has stored or released this reference; left here, taken's destructor would release it
  // again.
  taken.ptr_ = nullptr;
  return *this;
}

void mzComPtrC::adopt(mzIUnknown* p) noexcept {
  mzIUnknown* old = iface();
  if (old == p) {
    // The slot already holds p with a reference of its own: give the handed one back.
    if (p) p->release();
    return;
  }
  if (mzThreadSafeExchangePtr(&ptr_, old, p)) {
    if (old) old->release();
  } else if (p) {
    p->release();
  }
}

unsigned mzComPtrC::detach() noexcept {
  mzIUnknown* old = iface();
  if (!old || !mzThreadSafeExchangePtr(&ptr_, old, static_cast<mzIUnknown*>(nullptr))) return 0;
  return old->release();
}
