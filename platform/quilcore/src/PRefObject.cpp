/*
 * Counts references inside the object itself and deletes it when the last one goes. The weakable
 * variant also shares a small state block with watchers, whose object pointer is cleared under a
 * mutex before the object dies.
 */
#include "quilcore/PRefObject.h"

PRefObject::~PRefObject() = default;

int32_t PRefObject::addRef() const { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

// Ends in delete, so the object must come from new and must not be touched by the caller after a
// 0.
int32_t PRefObject::release() const {
  const int32_t count = dropRef();
  if (count == 0) delete this;
  return count;
}

int32_t PRefObject::refCount() const { return refs_.load(std::memory_order_acquire); }

// A count that has reached 0 is not raised again. A failed exchange reloads count, so the loop
// tests the fresh value.
bool PRefObject::addRefUnlessGone() const {
  int32_t count = refs_.load(std::memory_order_relaxed);
  while (count > 0) {
    if (refs_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
  }
  return false;
}

int32_t PRefObject::dropRef() const { return refs_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

PWeakableObject::PWeakableObject() : weak_(std::make_shared<weakStateS>()) { weak_->object = this; }

PWeakableObject::~PWeakableObject() {
  QMutexLocker guard(&weak_->mutex);
  weak_->object = nullptr;
}

int32_t PWeakableObject::release() const {
  const int32_t count = dropRef();
  if (count != 0) return count;
  {
    // A watcher that locks from now on finds the object gone.
    QMutexLocker guard(&weak_->mutex);
    weak_->object = nullptr;
  }
  delete this;
  return 0;
}

std::shared_ptr<PWeakableObject::weakStateS> PWeakableObject::weakState() const { return weak_; }
