#include "QuilCore/loader/mzComTextStream.h"

#include "QuilCore/loader/mzComFile.h"
#include "QuilCore/loader/mzComServices.h"

namespace {

mzITextStreamService* service() { return getTextStreamServiceInstance(); }

}  // namespace

mzComTextStreamC::mzComTextStreamC(const mzComFileC& file) {
  if (auto* s = service()) s->createOnFile(file.handle(), &handle_);
}

mzComTextStreamC::~mzComTextStreamC() {
  if (!handle_) return;
  if (auto* s = service()) s->releaseStream(&handle_);
}

unsigned mzComTextStreamC::write(const mzComStringC& text) {
  auto* s = service();
  return s ? s->write(handle_, &text) : 1;
}

mzComStringC mzComTextStreamC::readLine(int32_t maxLength) {
  mzComStringC out;
  if (auto* s = service()) s->readLine(handle_, &out, maxLength);
  return out;
}

mzComStringC mzComTextStreamC::readAll() {
  mzComStringC out;
  if (auto* s = service()) s->readAll(handle_, &out);
  return out;
}

mzComStringC mzComTextStreamC::read(int32_t count) {
  mzComStringC out;
  if (auto* s = service()) s->read(handle_, &out, count);
  return out;
}

unsigned mzComTextStreamC::setEncoding(int32_t encoding) {
  auto* s = service();
  return s ? s->setEncoding(handle_, encoding) : 1;
}

int64_t mzComTextStreamC::position() const {
  int64_t out = -1;
  if (auto* s = service()) s->position(handle_, &out);
  return out;
}

bool mzComTextStreamC::atEnd() const {
  uint8_t out = 1;
  auto* s = service();
  return !s || s->atEnd(handle_, &out) != 0 || out;
}

unsigned mzComTextStreamC::flush() {
  auto* s = service();
  return s ? s->flush(handle_) : 1;
}
