#include "QuilCore/loader/mzComVariantArray.h"

#include "QuilCore/loader/mzComHandleCopy.h"
#include "QuilCore/loader/mzComServices.h"

namespace {

mzIVariantArrayService* service() { return getVariantArrayServiceInstance(); }

}  // namespace

mzComVariantArrayC::mzComVariantArrayC() {
  if (auto* s = service()) (void)s->createEmpty(&handle_);  // the handle stays null on failure: no value
}

mzComVariantArrayC::mzComVariantArrayC(const mzComVariantArrayC& other) {
  mzComCopyHandle(service(), other.handle_, &handle_);
}

mzComVariantArrayC::mzComVariantArrayC(mzComVariantArrayC&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

mzComVariantArrayC::~mzComVariantArrayC() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseArray(&handle_);  // releasing: nothing to do on failure
}

mzComVariantArrayC& mzComVariantArrayC::operator=(const mzComVariantArrayC& other) {
  if (this == &other) return *this;
  auto* s = service();
  if (!s) return *this;
  if (!handle_) {
    if (other.handle_) (void)s->copy(other.handle_, &handle_);  // the handle stays null on failure: no value
  } else if (other.handle_) {
    (void)s->assign(handle_, other.handle_);  // refused: the old value stays
  } else {
    (void)s->resize(handle_, 0);  // refused: the old value stays
  }
  return *this;
}

// Copies like the copy assignment: an element reference into the target keeps a live list.
mzComVariantArrayC& mzComVariantArrayC::operator=(mzComVariantArrayC&& other) noexcept {
  return *this = static_cast<const mzComVariantArrayC&>(other);
}

unsigned mzComVariantArrayC::resize(int32_t count) {
  auto* s = service();
  return s ? s->resize(handle_, count) : 1;
}

int32_t mzComVariantArrayC::count() const {
  int32_t n = 0;
  if (auto* s = service()) (void)s->count(handle_, &n);  // n stays 0 on failure
  return n;
}

// Append has no status; a refused add leaves the list as it was.
void mzComVariantArrayC::append(const mzComVariantC& value) { (void)add(value); }

unsigned mzComVariantArrayC::add(const mzComVariantC& value) {
  auto* s = service();
  return s ? s->append(handle_, value.handle()) : 1;
}

mzComVariantRefC mzComVariantArrayC::at(int32_t index) const { return mzComVariantRefC(handle_, index); }

unsigned mzComVariantArrayC::removeAt(int32_t index) {
  auto* s = service();
  return s ? s->removeAt(handle_, index) : 1;
}

mzComVariantRefC::mzComVariantRefC(mzVariantArrayH list, int32_t index)
    : mzComVariantC(mzVariantH{nullptr}), list_(list), index_(index) {
  read();
}

void mzComVariantRefC::read() {
  if (auto* s = service())
    (void)s->readElement(list_, index_, handleSlot());  // no copy: the value stays empty
}

mzComVariantRefC& mzComVariantRefC::operator=(const mzComVariantC& value) {
  auto* s = service();
  if (!s) return *this;
  (void)s->writeElement(list_, index_, value.handle());  // refused: the old element stays
  releaseHandle();
  read();
  return *this;
}
