// A counted component object (mzComBaseC) that also answers mzIDispatch. Derived classes supply
// invokeByName; the dispatch part shares the object's single count and identity.
#pragma once

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzIDispatch.h"

class mzComDispatchBaseC : public mzComBaseC, public mzIDispatch {
 public:
  mzComDispatchBaseC() noexcept = default;

  // "mzIDispatch": out gets the dispatch part, 0; otherwise as mzComBaseC::queryInterface, with
  // out emptied first.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }

  // The dispatch part of this object; not counted.
  mzIDispatch* dispatchPart() noexcept { return this; }
};
