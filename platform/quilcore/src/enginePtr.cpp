/*
 * Replaces an interface pointer atomically, taking the new reference before dropping the old one.
 */
#include "enginePtr.h"

namespace quilcore {

void store(mzComPtrC& p, mzIUnknown* object) {
  if (object) object->addRef();
  mzIUnknown* old = __atomic_exchange_n(wordOf(p), object, __ATOMIC_ACQ_REL);
  if (old) old->release();
}

}  // namespace quilcore
