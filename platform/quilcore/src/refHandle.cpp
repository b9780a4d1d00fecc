/*
 * An atomic reference count kept inside the object, which deletes itself on its last release.
 */
#include "quilcore/refHandle.h"

PRefCounted::~PRefCounted() = default;

int32_t PRefCounted::refCount() const { return refs_.load(std::memory_order_acquire); }

void PRefCounted::refAdd() const { refs_.fetch_add(1, std::memory_order_relaxed); }

void PRefCounted::refRelease() const {
  // fetch_sub returns the count before the subtraction, so 1 marks the last reference.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}
