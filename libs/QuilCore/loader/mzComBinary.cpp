#include "QuilCore/loader/mzComBinary.h"

#include "QuilCore/loader/mzComHandleCopy.h"
#include "QuilCore/loader/mzComServices.h"

namespace {

mzIBinaryService* service() { return getBinaryServiceInstance(); }

}  // namespace

mzComBinaryC::mzComBinaryC() {
  if (auto* s = service()) s->createEmpty(&handle_);
}

mzComBinaryC::mzComBinaryC(const void* data, uint32_t size) {
  if (auto* s = service()) s->createFromData(data, size, &handle_);
}

mzComBinaryC::mzComBinaryC(const mzComBinaryC& other) { mzComCopyHandle(service(), other.handle_, &handle_); }

mzComBinaryC::~mzComBinaryC() {
  if (!handle_) return;
  if (auto* s = service()) s->releaseBinary(&handle_);
}

mzComBinaryC& mzComBinaryC::operator=(const mzComBinaryC& other) {
  if (this == &other) return *this;
  auto* s = service();
  if (!s) return *this;
  if (handle_ && other.handle_)
    s->assign(handle_, other.handle_);
  else if (!handle_)
    mzComCopyHandle(s, other.handle_, &handle_);
  return *this;
}

uint32_t mzComBinaryC::size() const {
  uint32_t out = 0;
  if (auto* s = service()) s->size(handle_, &out);
  return out;
}

uint32_t mzComBinaryC::read(void* buffer, uint32_t size) const {
  uint32_t copied = 0;
  if (auto* s = service()) s->read(handle_, buffer, size, &copied);
  return copied;
}

uint32_t mzComBinaryC::crc32() const {
  uint32_t out = 0;
  if (auto* s = service()) s->crc32(handle_, &out);
  return out;
}
