#include "QuilCore/loader/mzComStringReceiver.h"

unsigned mzIByteReceiverImpl::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzIByteReceiver>(iid, this, out)) return 0;
  return mzComBaseC::queryInterface(iid, out);
}

unsigned mzIByteReceiverImpl::receive(const char* data, int32_t length) {
  if (data && length > 0) received_.append(data, static_cast<size_t>(length));
  return 0;
}

unsigned mzIWCharReceiverImpl::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzIWCharReceiver>(iid, this, out)) return 0;
  return mzComBaseC::queryInterface(iid, out);
}

unsigned mzIWCharReceiverImpl::receive(const char16_t* data, int32_t count) {
  if (data && count > 0) received_.append(data, static_cast<size_t>(count));
  return 0;
}
