/*
 * Forwards each operation on one environment block to the service, looked up anew per call, with
 * the handle the constructor obtained.
 */
#include "QuilCore/loader/mzComEnv.h"

#include "QuilCore/loader/mzComServices.h"

namespace {

mzIEnvService* service() { return getEnvServiceInstance(); }

}  // namespace

mzComEnvC::mzComEnvC(const mzComStringC& name) {
  if (auto* s = service(); s && s->create(&name, &handle_) != 0) handle_ = nullptr;  // no block
}

mzComEnvC::~mzComEnvC() {
  if (!handle_) return;
  if (auto* s = service()) (void)s->releaseEnv(handle_);  // refused: not the service's handle
}

unsigned mzComEnvC::set(const mzComStringC& variable, const mzComStringC& value) {
  auto* s = service();
  return s ? s->set(handle_, &variable, &value) : 1;
}

bool mzComEnvC::apply(int32_t overwrite, int32_t restore) {
  // Status 0 alone is not enough: if the service answers 0 but leaves done at 0, the result is
  // false.
  uint8_t done = 0;
  auto* s = service();
  return s && s->apply(handle_, overwrite, restore, &done) == 0 && done;
}
