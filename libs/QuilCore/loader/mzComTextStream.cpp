/*
 * Forwards stream operations to the core's text stream service, fetched anew for each call. The
 * constructor obtains the handle that the other methods pass along, and the destructor releases
 * it. A missing service yields status 1, position -1 or at end.
 */
#include "QuilCore/loader/mzComTextStream.h"

#include "QuilCore/loader/mzComFile.h"
#include "QuilCore/loader/mzComHandleCopy.h"
#include "QuilCore/loader/mzComServices.h"

namespace {

mzITextStreamService* service() { return getTextStreamServiceInstance(); }

}  // namespace

mzComTextStreamC::mzComTextStreamC(const mzComFileC& file) {
  // Refused (a file that is not open): the stream holds no handle.
  if (auto* s = service(); s && s->createOnFile(file.handle(), &handle_) != 0) handle_ = nullptr;
}

mzComTextStreamC::~mzComTextStreamC() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseStream(&handle_);  // refused: not the service's handle
}

// Only a missing service is answered with 1 here; a null handle is passed on for the service to
// judge.
unsigned mzComTextStreamC::write(const mzComStringC& text) {
  auto* s = service();
  return s ? s->write(handle_, &text) : 1;
}

mzComStringC mzComTextStreamC::readLine(int32_t maxLength) {
  return mzComServiceValue<mzComStringC>(service(), [&](mzITextStreamService* s, mzComStringC* out) {
    return s->readLine(handle_, out, maxLength);
  });
}

mzComStringC mzComTextStreamC::readAll() {
  return mzComServiceValue<mzComStringC>(
      service(), [this](mzITextStreamService* s, mzComStringC* out) { return s->readAll(handle_, out); });
}

mzComStringC mzComTextStreamC::read(int32_t count) {
  return mzComServiceValue<mzComStringC>(
      service(), [&](mzITextStreamService* s, mzComStringC* out) { return s->read(handle_, out, count); });
}

unsigned mzComTextStreamC::setEncoding(int32_t encoding) {
  auto* s = service();
  return s ? s->setEncoding(handle_, encoding) : 1;
}

// A nonzero status gives -1 even if the service has written to out.
int64_t mzComTextStreamC::position() const {
  int64_t out = -1;
  auto* s = service();
  return s && s->position(handle_, &out) == 0 ? out : -1;
}

// Failure counts as the end, so a loop that reads until atEnd stops when the service is missing or
// refuses.
bool mzComTextStreamC::atEnd() const {
  uint8_t out = 1;
  auto* s = service();
  return !s || s->atEnd(handle_, &out) != 0 || out;
}

unsigned mzComTextStreamC::flush() {
  auto* s = service();
  return s ? s->flush(handle_) : 1;
}
