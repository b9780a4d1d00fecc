/*
 * Appends each delivered block by its explicit length, so embedded zeros survive; skipped blocks
 * also answer 0.
 */
#include "QuilCore/loader/mzComStringReceiver.h"

unsigned mzIByteReceiverImpl::receive(const char* data, int32_t length) {
  if (data && length > 0) received_.append(data, static_cast<size_t>(length));
  return 0;
}

unsigned mzIWCharReceiverImpl::receive(const char16_t* data, int32_t count) {
  if (data && count > 0) received_.append(data, static_cast<size_t>(count));
  return 0;
}
