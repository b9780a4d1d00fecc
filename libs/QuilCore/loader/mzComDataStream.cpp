/*
 * Gives the stream class its operations by passing its handle and arguments to the data stream
 * service. Typed reads and writes and the state queries go through one helper, call, which turns a
 * missing service into status 1. Constructors and the destructor talk to the service directly
 * because they pass the address of the handle. No position or error state is kept here.
 */
#include "QuilCore/loader/mzComDataStream.h"

#include "QuilCore/loader/mzComServices.h"

namespace {

mzIDataStreamService* service() { return getDataStreamServiceInstance(); }

// One operation of the service with the stream's handle; 1 without the service.
template <class... A, class... V>
[[nodiscard]] unsigned call(unsigned (mzIDataStreamService::*op)(mzDataStreamH, A...), mzDataStreamH h,
                            V... values) {
  // Parameter and argument types are deduced as separate packs, so an argument only has to convert
  // to the parameter's type. A null handle is not filtered out; it goes to the service as it is.
  auto* s = service();
  return s ? (s->*op)(h, values...) : 1;
}

}  // namespace

// A refused creation leaves the stream without a handle.
mzComDataStreamC::mzComDataStreamC() {
  if (auto* s = service(); s && s->create(nullptr, &handle_) != 0) handle_ = nullptr;
}

mzComDataStreamC::mzComDataStreamC(const mzComBinaryC& source) {
  // A block without a handle passes null, which is the same request as for an empty stream.
  if (auto* s = service(); s && s->create(source.handle(), &handle_) != 0) handle_ = nullptr;
}

mzComDataStreamC::mzComDataStreamC(const mzComDataStreamC& other) {
  auto* s = service();
  if (!s) return;
  // Copying a stream that has no handle asks for a new empty stream, so the copy can hold a handle
  // although its source does not.
  const unsigned status = other.handle_ ? s->copy(other.handle_, &handle_) : s->create(nullptr, &handle_);
  if (status != 0) handle_ = nullptr;
}

mzComDataStreamC::~mzComDataStreamC() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseStream(&handle_);  // refused: not the service's handle
}

mzComBinaryC mzComDataStreamC::toBinary() const {
  mzComBinaryC out;
  // On failure a new block is returned, so anything already put into out is dropped.
  if (call(&mzIDataStreamService::toBinary, handle_, &out) != 0) return mzComBinaryC();
  return out;
}

unsigned mzComDataStreamC::writeInt8(int32_t v) { return call(&mzIDataStreamService::writeInt8, handle_, v); }
unsigned mzComDataStreamC::writeUInt8(uint32_t v) {
  return call(&mzIDataStreamService::writeUInt8, handle_, v);
}
unsigned mzComDataStreamC::writeInt16(int32_t v) {
  return call(&mzIDataStreamService::writeInt16, handle_, v);
}
unsigned mzComDataStreamC::writeUInt16(uint32_t v) {
  return call(&mzIDataStreamService::writeUInt16, handle_, v);
}
unsigned mzComDataStreamC::writeInt32(int32_t v) {
  return call(&mzIDataStreamService::writeInt32, handle_, v);
}
unsigned mzComDataStreamC::writeUInt32(uint32_t v) {
  return call(&mzIDataStreamService::writeUInt32, handle_, v);
}
// The target is not initialised here, so the value may be used only after status 0.
unsigned mzComDataStreamC::readInt8(int8_t* v) { return call(&mzIDataStreamService::readInt8, handle_, v); }
unsigned mzComDataStreamC::readUInt8(uint8_t* v) {
  return call(&mzIDataStreamService::readUInt8, handle_, v);
}
unsigned mzComDataStreamC::readInt16(int16_t* v) {
  return call(&mzIDataStreamService::readInt16, handle_, v);
}
unsigned mzComDataStreamC::readUInt16(uint16_t* v) {
  return call(&mzIDataStreamService::readUInt16, handle_, v);
}
unsigned mzComDataStreamC::readInt32(int32_t* v) {
  return call(&mzIDataStreamService::readInt32, handle_, v);
}
unsigned mzComDataStreamC::readUInt32(uint32_t* v) {
  return call(&mzIDataStreamService::readUInt32, handle_, v);
}
// 64-bit values are passed by pointer even when writing, unlike the narrower ones.
unsigned mzComDataStreamC::writeInt64(const int64_t* v) {
  return call(&mzIDataStreamService::writeInt64, handle_, v);
}
unsigned mzComDataStreamC::readInt64(int64_t* v) {
  return call(&mzIDataStreamService::readInt64, handle_, v);
}
unsigned mzComDataStreamC::readDouble(double* v) {
  return call(&mzIDataStreamService::readDouble, handle_, v);
}
unsigned mzComDataStreamC::writeDouble(const double* v) {
  return call(&mzIDataStreamService::writeDouble, handle_, v);
}

uint8_t mzComDataStreamC::hasFailed() const {
  uint8_t out = 0;
  // A 0 can also mean that the service gave no answer.
  return call(&mzIDataStreamService::hasFailed, handle_, &out) == 0 ? out : 0;
}

bool mzComDataStreamC::atEnd() const {
  uint8_t out = 0;
  // Without an answer this is false, so a loop that waits for the end must also check the status
  // of its reads.
  return call(&mzIDataStreamService::atEnd, handle_, &out) == 0 && out;
}

bool mzComDataStreamC::isEmpty() const {
  uint8_t out = 0;
  return call(&mzIDataStreamService::isEmpty, handle_, &out) == 0 && out;
}
