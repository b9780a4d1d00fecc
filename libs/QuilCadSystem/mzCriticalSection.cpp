#include "QuilCadSystem/mzCriticalSection.h"

#include <atomic>

namespace {

// Serialises the first initialisation of never-used locks. Constant-initialised, so it works
// during static initialisation of any translation unit.
std::atomic_flag initGuard = ATOMIC_FLAG_INIT;

}  // namespace

bool mzCriticalSectionC::isInitialized() const {
  const auto self = reinterpret_cast<uintptr_t>(this);
  // The last marker is written last with release order: once it is seen the others are too.
  return __atomic_load_n(&markers_[2], __ATOMIC_ACQUIRE) == self + sizeof(*this) && markers_[1] == self &&
         markers_[0] == self - sizeof(*this);
}

void mzCriticalSectionC::lock() {
  if (!isInitialized()) {
    while (initGuard.test_and_set(std::memory_order_acquire)) {
      Sleep(0);
    }
    if (!isInitialized()) {
      const auto self = reinterpret_cast<uintptr_t>(this);
      InitializeCriticalSection(&section_);
      markers_[0] = self - sizeof(*this);
      markers_[1] = self;
      __atomic_store_n(&markers_[2], self + sizeof(*this), __ATOMIC_RELEASE);
    }
    initGuard.clear(std::memory_order_release);
  }
  EnterCriticalSection(&section_);
}

void mzCriticalSectionC::unlock() {
  if (isInitialized()) LeaveCriticalSection(&section_);
}

mzCriticalSectionC::~mzCriticalSectionC() {
  if (!isInitialized()) return;
  DeleteCriticalSection(&section_);
  __atomic_store_n(&markers_[2], uintptr_t{0}, __ATOMIC_RELEASE);
  markers_[1] = 0;
  markers_[0] = 0;
}

mzCriticalSectionLockC::mzCriticalSectionLockC(mzCriticalSectionC& lock) : lock_(&lock), count_(0) {
  lock_->lock();
  count_ = 1;
}

void mzCriticalSectionLockC::unlock() {
  if (count_ <= 0) return;
  if (--count_ == 0) lock_->unlock();
}

void mzCriticalSectionLockC::relock() {
  if (count_ != 0) return;
  lock_->lock();
  count_ = 1;
}
