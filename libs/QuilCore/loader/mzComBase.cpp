/*
 * Allocates objects from the core allocator and manages their reference count and identity. An
 * object with an outer object passes counting and interface queries on to it; otherwise its own
 * atomic count decides its lifetime. The outer pointer is read afresh on each call, so references
 * counted before it is set stay on the inner count.
 */
#include "QuilCore/loader/mzComBase.h"

#include "QuilCadSystem/memman.h"
#include "QuilCadSystem/mzAtomic.h"

void* PMemManager::operator new(size_t size) {
  void* block = QuilMemAlloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* PMemManager::operator new(size_t size, const std::nothrow_t&) noexcept { return QuilMemAlloc(size); }

void PMemManager::operator delete(void* block) noexcept { QuilMemFree(block); }

// Runs only when a constructor throws inside the nothrow new.
void PMemManager::operator delete(void* block, const std::nothrow_t&) noexcept { QuilMemFree(block); }

int32_t mzComRefObjectC::refCount() const noexcept { return __atomic_load_n(&refCount_, __ATOMIC_ACQUIRE); }

int32_t mzComRefObjectC::incrementRef() noexcept { return mzAtomicAddRef(&refCount_, 1); }

int32_t mzComRefObjectC::decrementRef() noexcept { return mzAtomicAddRef(&refCount_, -1); }

unsigned mzComBaseC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (iid == mzIUnknown::iid()) {
    out.attach(getIUnknown());
    return 0;
  }
  // Without an outer, any other interface answers 1 and leaves out untouched.
  if (mzIUnknown* outer = outerObject()) return outer->queryInterface(iid, out);
  return 1;
}

unsigned mzComBaseC::InternalAddRef() noexcept {
  if (mzIUnknown* outer = outerObject()) return outer->addRef();
  return static_cast<unsigned>(incrementRef());
}

unsigned mzComBaseC::InternalRelease(bool keepAlive) {
  if (mzIUnknown* outer = outerObject()) return outer->release();
  const int32_t count = decrementRef();
  if (count == 0 && !keepAlive) {
    // Back to 1, so an addRef and release pair inside the hook goes 1, 2, 1 and cannot reach 0 and
    // delete twice.
    incrementRef();
    onBeforeDelete();
    delete this;
  }
  return static_cast<unsigned>(count);
}

mzIUnknown* mzComBaseC::getIUnknown() const noexcept {
  if (mzIUnknown* outer = outerObject()) return outer;
  return const_cast<mzComBaseC*>(this);
}

bool mzComBaseC::setOuter(mzIUnknown* outer) noexcept {
  return mzThreadSafeExchangePtr(&outer_, static_cast<mzIUnknown*>(nullptr), outer);
}

mzIUnknown* mzComBaseC::outerObject() const noexcept { return __atomic_load_n(&outer_, __ATOMIC_ACQUIRE); }
