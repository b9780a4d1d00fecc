// The implementation helper of component classes: a counted object (mzComBaseC) that implements
// the interfaces I... and answers each of them from queryInterface. A class derives from
// mzComImplT<I...> and implements the members of I...; it writes no addRef, release or
// queryInterface of its own (a class that answers more overrides queryInterface and ends with
// mzComImplT<I...>::queryInterface).
//   class myServiceC final : public mzComImplT<mzIFoo> { ...the members of mzIFoo... };
#pragma once

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComPtr.h"

template <class... I>
class mzComImplT : public mzComBaseC, public I... {
 public:
  // Empties out; when iid names one of I... out gets that part of this object with a reference
  // added and the answer is 0; any other identifier goes to mzComBaseC::queryInterface (which
  // answers "mzIUnknown" with the object's identity).
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    out.detach();
    bool found = false;
    ((!found && iid == I::iid() ? (out.attach(static_cast<I*>(this)), found = true) : false), ...);
    return found ? 0 : mzComBaseC::queryInterface(iid, out);
  }
  // The one count of mzComBaseC, for every interface part.
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }
};
