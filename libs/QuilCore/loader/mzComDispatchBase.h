// A counted component object (mzComBaseC) that also answers mzIDispatch. Derived classes supply
// invokeByName; the dispatch part shares the object's single count and identity.
#pragma once

#include "QuilCore/loader/mzComImpl.h"
#include "QuilCore/loader/mzIDispatch.h"

// "mzIDispatch": the dispatch part; otherwise as mzComBaseC::queryInterface, with out emptied first.
class mzComDispatchBaseC : public mzComImplT<mzIDispatch> {
 public:
  mzComDispatchBaseC() noexcept = default;

  // The dispatch part of this object; not counted.
  mzIDispatch* dispatchPart() noexcept { return this; }
};
