/*
 * Implements the counted lifetime and interface lookup of host objects: hostDispatchC tries its
 * own interface before falling back to hostUnknownC, and the release that reaches 0 deletes the
 * object.
 */
#include "hostComObject.h"

unsigned hostUnknownC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (!(iid == mzIUnknown::iid())) return 1;
  out.attach(getIUnknown());
  return 0;
}

unsigned hostUnknownC::addRef() {
  return static_cast<unsigned>(count_.fetch_add(1, std::memory_order_acq_rel) + 1);
}

unsigned hostUnknownC::release() {
  const int32_t count = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) {
    count_.fetch_add(1, std::memory_order_acq_rel);
    onBeforeDelete();
    delete this;
  }
  // Reads the local copy, because the object may already be deleted here.
  return static_cast<unsigned>(count);
}

unsigned hostDispatchC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzIDispatch>(iid, this, out)) return 0;
  return hostUnknownC::queryInterface(iid, out);
}
