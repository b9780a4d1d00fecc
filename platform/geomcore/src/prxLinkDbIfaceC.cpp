#include "geomcore/prxLinkDbIfaceC.h"

#include <dlfcn.h>

#include "geomcore/IndexTreeC.h"

namespace {

// The index keeps the link it handed out and releases it when it is read again or destroyed,
// which runs this module's code: once a link exists, the module stays loaded for the process.
void keepModuleLoaded() {
  static const bool kept = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&keepModuleLoaded), &info) == 0 || !info.dli_fname) return false;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
  }();
  (void)kept;
}

}  // namespace

mzComObjPtrT<prxLinkDbIfaceC> IndexTreeC::getLinkDbIface() const {
  if (!erpMain_) return {};
  mzIUnknown* held = __atomic_load_n(&erpLink_, __ATOMIC_ACQUIRE);
  if (!held) {
    keepModuleLoaded();
    prxLinkDbIfaceC* made = new prxLinkDbIfaceC(erpEnabled_, *erpMain_);
    made->addRef();  // the index's reference
    mzIUnknown* expected = nullptr;
    if (__atomic_compare_exchange_n(&erpLink_, &expected, static_cast<mzIUnknown*>(made), false,
                                    __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      held = made;
    } else {
      made->release();  // another thread's link came first
      held = expected;
    }
  }
  return mzComObjPtrT<prxLinkDbIfaceC>(static_cast<prxLinkDbIfaceC*>(held));
}

void* prxLinkDbIfaceC::operator new(size_t size) { return PMemManager::operator new(size); }
void prxLinkDbIfaceC::operator delete(void* block) noexcept { PMemManager::operator delete(block); }
prxLinkDbIfaceC::prxLinkDbIfaceC(bool enabled, const PLinkDbC& main) : enabled_(enabled), main_(main) {}
prxLinkDbIfaceC::~prxLinkDbIfaceC() = default;
