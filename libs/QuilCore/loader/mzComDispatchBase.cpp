/*
 * Answers mzIDispatch with this object and leaves other identifiers to mzComBaseC.
 */
#include "QuilCore/loader/mzComDispatchBase.h"

unsigned mzComDispatchBaseC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzIDispatch>(iid, this, out)) return 0;
  return mzComBaseC::queryInterface(iid, out);
}
