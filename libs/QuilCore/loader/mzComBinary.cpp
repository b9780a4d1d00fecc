/*
 * Forwards block operations to the binary data service, which is fetched again and checked for
 * null each time it is needed. The block's one piece of state is its handle: constructors obtain
 * it and the destructor gives it back. A failed query becomes 0, so callers cannot tell it from a
 * genuine 0.
 */
#include "QuilCore/loader/mzComBinary.h"

#include "QuilCore/loader/mzComHandleCopy.h"
#include "QuilCore/loader/mzComServices.h"

namespace {

mzIBinaryService* service() { return getBinaryServiceInstance(); }

}  // namespace

// A refused creation leaves the block without a handle.
mzComBinaryC::mzComBinaryC() {
  if (auto* s = service(); s && s->createEmpty(&handle_) != 0) handle_ = nullptr;
}

mzComBinaryC::mzComBinaryC(const void* data, uint32_t size) {
  if (auto* s = service(); s && s->createFromData(data, size, &handle_) != 0) handle_ = nullptr;
}

mzComBinaryC::mzComBinaryC(const mzComBinaryC& other) { mzComCopyHandle(service(), other.handle_, &handle_); }

mzComBinaryC::~mzComBinaryC() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseBinary(&handle_);  // refused: not the service's handle
}

mzComBinaryC& mzComBinaryC::operator=(const mzComBinaryC& other) {
  if (this == &other) return *this;
  auto* s = service();
  if (!s) return *this;
  // Assigning in place keeps this block's own handle; a block without one gets a copy instead.
  if (handle_ && other.handle_)
    (void)s->assign(handle_, other.handle_);  // refused: the block keeps its bytes
  else if (!handle_)
    mzComCopyHandle(s, other.handle_, &handle_);
  return *this;
}

uint32_t mzComBinaryC::size() const {
  uint32_t out = 0;
  auto* s = service();
  return s && s->size(handle_, &out) == 0 ? out : 0;
}

uint32_t mzComBinaryC::read(void* buffer, uint32_t size) const {
  uint32_t copied = 0;
  auto* s = service();
  // A count written by a failed read is not passed on.
  return s && s->read(handle_, buffer, size, &copied) == 0 ? copied : 0;
}

uint32_t mzComBinaryC::crc32() const {
  uint32_t out = 0;
  auto* s = service();
  return s && s->crc32(handle_, &out) == 0 ? out : 0;
}
